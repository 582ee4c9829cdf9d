/*
 * Keeps a debug model name and the model objects' distances and sizes in file-local globals. The
 * read functions fill them from the configuration and the accessors return references to the same
 * globals, so a held reference sees a later read. Until the first read they hold the built-in
 * defaults.
 */
#include "model/ModelSettings.h"

#include "core/config/IniFile.h"

namespace qm {
namespace {

std::string g_debugModelName = "tamsel";

} // namespace

const std::string& debugModelName()
{
    return g_debugModelName;
}

void readDebugModelName(IniFile& config)
{
    const IniVariable& v = config.category("debug").variable("debug_model_name");
    // Reading again without a value restores the default instead of keeping the earlier name.
    g_debugModelName = v.hasValue() ? v.value() : "tamsel";
}

} // namespace qm

namespace qm {
namespace {

ModelObjectSettings g_objectSettings;

float readFloat(IniFile& config, const char* section, const char* key, float fallback)
{
    const IniVariable& v = config.category(section).variable(key);
    return v.hasValue() ? v.getFloat(fallback) : fallback;
}

} // namespace

const ModelObjectSettings& modelObjectSettings()
{
    return g_objectSettings;
}

void readModelObjectSettings(IniFile& config)
{
    // These fallbacks repeat the defaults in the struct, so change both together.
    ModelObjectSettings s;
    s.interestDistance = readFloat(config, "character", "interest_distance", 4.0f);
    s.maxRange3d = readFloat(config, "action", "max_range_3d", 0.0f);
    s.minRange3d = readFloat(config, "action", "min_range_3d", 0.0f);
    s.minRange2d = readFloat(config, "action", "min_range_2d", 0.0f);
    s.maxRange2d = readFloat(config, "action", "max_range_2d", 0.0f);
    s.minSize2d = readFloat(config, "action", "min_size_2d", 8.0f);
    g_objectSettings = s;
}

} // namespace qm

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
    g_debugModelName = v.hasValue() ? v.value() : "tamsel";
}

} // namespace qm

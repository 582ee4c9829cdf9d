/*
 * Turns the configured splash setting into a file name, joins that name to the program folder, and
 * hands the path to the registry; the caller carries the name from the first step to the later
 * ones.
 */
#include "render/texture/SplashImage.h"

#include "core/config/IniCategory.h"
#include "core/config/IniFile.h"
#include "core/config/IniVariable.h"
#include "core/file/FilePath.h"
#include "render/texture/TextureRegistry.h"

namespace qm {

std::string splashFileName(IniFile& config)
{
    const IniVariable& splash = config.category("game").variable("splash");
    // A variable without a value still yields a usable name.
    return splash.hasValue() ? splash.value() : std::string("splash_screen.dds");
}

std::string splashImagePath(const std::string& fileName, const std::string& programFolder)
{
    FilePath path(programFolder);
    path.append(fileName);
    return path.toString();
}

void registerSplashImage(TextureRegistry& registry, const std::string& fileName, const std::string& programFolder)
{
    registry.addFileTexture(splashImagePath(fileName, programFolder).c_str());
}

} // namespace qm

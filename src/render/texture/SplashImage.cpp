#include "render/texture/SplashImage.h"

#include "core/config/IniCategory.h"
#include "core/config/IniFile.h"
#include "core/config/IniVariable.h"
#include "core/file/FilePath.h"
#include "render/texture/TextureRegistry.h"

namespace qm {

std::string splashImagePath(IniFile& config, const std::string& programFolder)
{
    const IniVariable& splash = config.category("game").variable("splash");
    FilePath path(programFolder);
    path.append(splash.hasValue() ? splash.value() : std::string("splash_screen.dds"));
    return path.toString();
}

void registerSplashImage(TextureRegistry& registry, IniFile& config, const std::string& programFolder)
{
    registry.addFileTexture(splashImagePath(config, programFolder).c_str());
}

} // namespace qm

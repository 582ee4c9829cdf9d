#pragma once

#include <string>

namespace qm {

class IniFile;
class TextureRegistry;

// The splash picture: [game] splash (default "splash_screen.dds") in the program's folder,
// registered as a loose file texture named after the file ("splash_screen").
std::string splashFileName(IniFile& config);
std::string splashImagePath(const std::string& fileName, const std::string& programFolder);
void registerSplashImage(TextureRegistry& registry, const std::string& fileName, const std::string& programFolder);

} // namespace qm

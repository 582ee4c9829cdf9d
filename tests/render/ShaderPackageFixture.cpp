/*
 * Puts a shader package into the fixture's temporary folder, by copying the full one or by running
 * the packing tool, and cuts the captured log down to the part a test compares.
 */
#include "ShaderPackageFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace qm::test {

void ShaderPackageFixture::installFullPackage()
{
    std::filesystem::copy_file(QM_BINARY_DIR "/bin/shaders.0035", folder.native("shaders.0035"));
}

void ShaderPackageFixture::buildPackage(const std::string& options)
{
    pack(options + " " QM_SOURCE_DIR "/tools/shaderpack/templates");
}

void ShaderPackageFixture::repackFullPackage(const std::string& options)
{
    pack(options + " --from " QM_BINARY_DIR "/bin/shaders.0035");
}

void ShaderPackageFixture::pack(const std::string& arguments)
{
    const std::string command =
        QM_BINARY_DIR "/bin/qm-shaderpack " + arguments + " " + folder.native("shaders.0035");
    // A fatal assertion returns from this function only, so the calling test still goes on to its
    // own checks.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string ShaderPackageFixture::packagePath() const
{
    return paths.get(AppPaths::kShaderPackage);
}

std::vector<std::string> ShaderPackageFixture::newTexts() const
{
    const std::vector<std::string> all = log.texts();
    // The clamp keeps the start inside the list should the log hold fewer texts than at set-up.
    return {all.begin() + std::ptrdiff_t(std::min(setupLines_, all.size())), all.end()};
}

std::vector<std::string> ShaderPackageFixture::textsFrom(const std::string& first) const
{
    const std::vector<std::string> all = log.texts();
    // If the text was never logged this is the end, and the empty result then fails the caller's
    // comparison.
    const auto at = std::find(all.begin(), all.end(), first);
    return {at, all.end()};
}

} // namespace qm::test

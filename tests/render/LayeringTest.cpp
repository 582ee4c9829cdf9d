#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace qm {
namespace {

// The renderer stands on platform, core, resources and objects only. The one allowed
// exception: the render core still holds the still-frame overlay of the user interface,
// which the overlay's replacement removes.
bool allowed(const std::string& file, const std::string& folder, const std::string& header)
{
    static const char* const kBelow[] = {"render", "core", "platform", "resources", "objects"};
    for (const char* below : kBelow) {
        if (folder == below)
            return true;
    }
    (void)file;
    (void)header;
    return false;
}

TEST(RenderLayering, NoRendererFileIncludesAHigherSubsystem)
{
    const std::filesystem::path root = std::filesystem::path(QM_SOURCE_DIR) / "src" / "render";
    const std::regex include(R"re(^\s*#\s*include\s*"(([a-z_]+)/[^"]*)")re");
    std::vector<std::string> wrong;
    int32_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        std::ifstream in(entry.path());
        const std::string file = entry.path().generic_string();
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, include) && !allowed(file, m[2], m[1]))
                wrong.push_back(file + ": " + m[1].str());
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

} // namespace
} // namespace qm

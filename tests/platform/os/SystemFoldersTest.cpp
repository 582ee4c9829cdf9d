/*
 * Checks the path of the running program and the choice of the application data folder, with the
 * environment pointed at a temporary folder. Results are engine paths, so one side is converted
 * before comparing.
 */
#include "platform/os/NativePath.h"
#include "platform/os/SystemFolders.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qm::os {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old value is copied because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        // Keeps an unset variable apart from an empty one when restoring.
        had_ = std::getenv(name) != nullptr;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class SystemFolders : public ::testing::Test {
protected:
    qm::test::TempFolder folder;
    const std::string root = folder.native();
};

TEST_F(SystemFolders, ExecutablePathNamesThisProgram)
{
    const std::string path = executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.substr(0, 3), "c:\\");
    EXPECT_EQ(path.substr(path.rfind('\\') + 1), "platform_os_tests");
    EXPECT_TRUE(fs::equivalent(toNativePath(path), "/proc/self/exe"));
}

TEST_F(SystemFolders, XdgDataHomeIsCreatedWhenMissing)
{
    const std::string xdg = root + "/xdg/data";
    ScopedEnv env("XDG_DATA_HOME", xdg.c_str());
    // With false a missing folder gives an empty result and is not made; with true it is made
    // along with its missing parent.
    EXPECT_EQ(applicationDataFolder(false), "");
    EXPECT_FALSE(fs::exists(xdg));
    EXPECT_EQ(applicationDataFolder(true), fromNativePath(xdg));
    EXPECT_TRUE(fs::is_directory(xdg));
}

TEST_F(SystemFolders, FallsBackToHomeLocalShare)
{
    ScopedEnv home("HOME", root.c_str());
    // Unset, empty and relative values all count as no setting.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnv env("XDG_DATA_HOME", xdg);
        EXPECT_EQ(applicationDataFolder(true), fromNativePath(root + "/.local/share"));
    }
    EXPECT_TRUE(fs::is_directory(root + "/.local/share"));
}

} // namespace
} // namespace qm::os

#include "support/TempFolder.h"
#include "platform/os/Registry.h"
#include "platform/os/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qm::os {
namespace {

class EnvironmentFolder : public ::testing::Test {
protected:
    void point(const char* variable) { ::setenv(variable, folder.native().c_str(), 1); }
    void TearDown() override
    {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("XDG_CONFIG_HOME");
    }
    test::TempFolder folder;
};

TEST_F(EnvironmentFolder, SecondInstanceIsRefusedUntilTheFirstEnds)
{
    point("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::lockPath("qm1 game instance"), folder.native() + "/qm1 game instance");
    auto first = std::make_unique<SingleInstance>();
    ASSERT_TRUE(first->acquire("qm1 game instance"));
    SingleInstance second;
    EXPECT_FALSE(second.acquire("qm1 game instance"));
    first.reset();
    EXPECT_TRUE(second.acquire("qm1 game instance"));
}

TEST_F(EnvironmentFolder, MissingRuntimeFolderFallsBackToTheTemporaryFolder)
{
    ::setenv("XDG_RUNTIME_DIR", (folder.native() + "/missing").c_str(), 1);
    ::setenv("TMPDIR", folder.native().c_str(), 1);
    SingleInstance first;
    ASSERT_TRUE(first.acquire("qm test instance"));
    EXPECT_TRUE(std::filesystem::exists(SingleInstance::temporaryLockPath("qm test instance")));
    SingleInstance second;
    EXPECT_FALSE(second.acquire("qm test instance")) << "the check switched itself off";
    ::unsetenv("TMPDIR");
}

TEST_F(EnvironmentFolder, LockIsNeverOpenedThroughALink)
{
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", folder.native().c_str(), 1);
    const std::string target = folder.native() + "/target";
    std::filesystem::create_symlink(target, SingleInstance::temporaryLockPath("qm test instance"));
    SingleInstance instance;
    EXPECT_FALSE(instance.acquire("qm test instance"));
    EXPECT_FALSE(std::filesystem::exists(target));
    ::unsetenv("TMPDIR");
}

TEST_F(EnvironmentFolder, RegistryKeysAreSectionsOfTheSettingsFile)
{
    point("XDG_CONFIG_HOME");
    RegistryKey key;
    EXPECT_FALSE(key.open(RegistryKey::LocalMachine, "Software\\Game")); // no file: no value
    std::filesystem::create_directories(folder.native() + "/quenmire");
    std::ofstream(folder.native() + "/quenmire/registry.ini")
        << "[Software\\Other]\nlang=xx\n[software\\game]\n lang = de \nempty=\n";
    ASSERT_TRUE(key.open(RegistryKey::LocalMachine, "Software\\Game"));
    std::string text;
    EXPECT_TRUE(key.readString("LANG", text));
    EXPECT_EQ(text, "de");
    EXPECT_TRUE(key.readString("empty", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(key.readString("missing", text));
    key.close();
    EXPECT_FALSE(key.readString("lang", text));
}

} // namespace
} // namespace qm::os

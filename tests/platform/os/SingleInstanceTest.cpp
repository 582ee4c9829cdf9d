/*
 * Checks the lock that keeps a second instance from starting, and registry lookups answered from a
 * settings file. Both find their files through environment variables, which the fixture points at
 * a temporary folder. A SingleInstance keeps its lock until it is destroyed, and two objects in
 * one process exclude each other, so the tests need no second program.
 */
#include "support/TempFolder.h"
#include "platform/os/Registry.h"
#include "platform/os/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace qm::os {
namespace {

class EnvironmentFolder : public ::testing::Test {
protected:
    void point(const char* variable) { ::setenv(variable, folder.native().c_str(), 1); }
    void TearDown() override
    {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("XDG_CONFIG_HOME");
        if (savedDataHome_)
            ::setenv("XDG_DATA_HOME", savedDataHome_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    test::TempFolder folder;

private:
    // Read while the fixture is built, before a test can call point(). An unset variable is kept
    // as nullopt, apart from one set to an empty string.
    std::optional<std::string> savedDataHome_ =
        std::getenv("XDG_DATA_HOME") ? std::optional<std::string>(std::getenv("XDG_DATA_HOME")) : std::nullopt;
};

using Outcome = SingleInstance::Outcome;

TEST_F(EnvironmentFolder, SecondInstanceIsRefusedUntilTheFirstEnds)
{
    point("XDG_DATA_HOME");
    EXPECT_EQ(SingleInstance::lockPath("qm1 game instance"), folder.native() + "/Games/qm1 game instance.lock");
    auto first = std::make_unique<SingleInstance>();
    ASSERT_EQ(first->acquire("qm1 game instance"), Outcome::Acquired);
    SingleInstance second;
    EXPECT_EQ(second.acquire("qm1 game instance"), Outcome::HeldByAnother);
    // Destroying the first object frees the lock, and the object refused before can then acquire
    // it.
    first.reset();
    EXPECT_EQ(second.acquire("qm1 game instance"), Outcome::Acquired);
}

TEST_F(EnvironmentFolder, RuntimeAndTemporaryFoldersDoNotMoveTheLock)
{
    point("XDG_DATA_HOME");
    SingleInstance first;
    ASSERT_EQ(first.acquire("qm test instance"), Outcome::Acquired);
    const std::string runtime = folder.native() + "/runtime";
    std::filesystem::create_directories(runtime);
    // Whether the runtime folder is present, empty or missing, the lock must stay in the data
    // folder. If it moved, the second instance would find a free lock and start.
    for (const char* value : {runtime.c_str(), "", "/missing/runtime"}) {
        ::setenv("XDG_RUNTIME_DIR", value, 1);
        ::setenv("TMPDIR", runtime.c_str(), 1);
        SingleInstance second;
        EXPECT_EQ(second.acquire("qm test instance"), Outcome::HeldByAnother) << value;
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("TMPDIR");
    SingleInstance third;
    EXPECT_EQ(third.acquire("qm test instance"), Outcome::HeldByAnother);
}

TEST_F(EnvironmentFolder, LockIsNeverOpenedThroughALinkNorTakenForAnotherRun)
{
    point("XDG_DATA_HOME");
    std::filesystem::create_directories(folder.native() + "/Games");
    const std::string target = folder.native() + "/target";
    // The link's target does not exist, so creating the lock through the link would make it; the
    // check below that it is still absent shows the link was not followed.
    std::filesystem::create_symlink(target, SingleInstance::lockPath("qm test instance"));
    SingleInstance instance;
    EXPECT_EQ(instance.acquire("qm test instance"), Outcome::Unavailable);
    EXPECT_NE(instance.failure().find(SingleInstance::lockPath("qm test instance")), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(instance.held());
}

TEST_F(EnvironmentFolder, LockFolderThatCannotBeMadeIsReported)
{
    point("XDG_DATA_HOME");
    // A plain file takes the name of the lock's folder. The result must be Unavailable, not
    // HeldByAnother, since no other instance is running.
    std::ofstream(folder.native() + "/Games") << "a file where the folder goes";
    SingleInstance instance;
    EXPECT_EQ(instance.acquire("qm test instance"), Outcome::Unavailable);
    EXPECT_FALSE(instance.failure().empty());
}

TEST_F(EnvironmentFolder, RegistryKeysAreSectionsOfTheSettingsFile)
{
    point("XDG_CONFIG_HOME");
    RegistryKey key;
    EXPECT_FALSE(key.open(RegistryKey::LocalMachine, "Software\\Game")); // no file: no value
    std::filesystem::create_directories(folder.native() + "/quenmire");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // key is opened. Section and key match in another letter case, and the spaces around "lang"
    // and "de" are dropped.
    std::ofstream(folder.native() + "/quenmire/registry.ini")
        << "[Software\\Other]\nlang=xx\n[software\\game]\n lang = de \nempty=\n";
    ASSERT_TRUE(key.open(RegistryKey::LocalMachine, "Software\\Game"));
    std::string text;
    EXPECT_TRUE(key.readString("LANG", text));
    EXPECT_EQ(text, "de");
    // A key with an empty value is found, unlike a missing key.
    EXPECT_TRUE(key.readString("empty", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(key.readString("missing", text));
    key.close();
    EXPECT_FALSE(key.readString("lang", text));
}

} // namespace
} // namespace qm::os

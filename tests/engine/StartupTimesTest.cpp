/*
 * Checks that startup part times are summed by name and reported as a single line at the first
 * frame, into the file QM_STARTUP_TIMES names. Each test works in its own temporary folder and
 * sets the variable before constructing the object under test.
 */
#include "engine/StartupTimes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace qm {
namespace {

using namespace std::chrono_literals;

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class StartupTimesTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a variable left set would reach the next
    // test, whose first half needs it unset.
    void TearDown() override { ::unsetenv("QM_STARTUP_TIMES"); }
    test::TempFolder folder;
};

TEST_F(StartupTimesTest, FirstFrameWritesOneLineOfPartsInTheirOrderOnce)
{
    const std::string path = folder.native() + "/times.txt";
    ::setenv("QM_STARTUP_TIMES", path.c_str(), 1);
    StartupTimes times;
    times.add("device", 2ms);
    EXPECT_TRUE(times.time("package_read", [] { return true; }));
    times.add("device", 3ms); // a part timed twice sums
    times.add("shader_set", 10ms);
    times.add("shader_set", -4ms); // what a part holds of another is taken out
    EXPECT_FALSE(times.done());
    times.firstFrameDone();
    EXPECT_TRUE(times.done());
    const std::string line = readAll(path);
    // Sums are exact: device 2 + 3 = 5.0, shader_set 10 - 4 = 6.0. Measured times vary, so only
    // their form is matched.
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(first_frame=\d+\.\d device=5\.0 package_read=\d+\.\d shader_set=6\.0\n)")))
        << line;

    times.add("late", 1ms);
    times.firstFrameDone();
    EXPECT_EQ(readAll(path), line); // only the first frame reports
}

TEST_F(StartupTimesTest, NothingIsWrittenWithoutTheVariableNorThroughALink)
{
    StartupTimes quiet;
    quiet.firstFrameDone();
    EXPECT_TRUE(std::filesystem::is_empty(folder.native()));

    const std::string target = folder.native() + "/target";
    const std::string link = folder.native() + "/times.txt";
    // The link dangles, so a write that followed it would create the target.
    std::filesystem::create_symlink(target, link);
    ::setenv("QM_STARTUP_TIMES", link.c_str(), 1);
    StartupTimes linked;
    linked.firstFrameDone();
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
} // namespace qm

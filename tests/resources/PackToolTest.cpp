/*
 * Runs the built qm-pack tool through the shell and checks that the database can read the packages
 * it writes. Lists and source files go into the fixture's folder, the tool packs them, and build
 * and load read the result back. Listings and refused input are checked through the captured
 * output and the exit status.
 */
#include "PackageFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace qm::test {
namespace {

class PackToolTest : public PackageFixture {
protected:
    int pack(const std::string& arguments)
    {
        // The redirection takes effect after the cd, so out.txt lands in the fixture's folder, and
        // a new run replaces the output of the last.
        const std::string command = "cd '" + folder.native() + "' && '" QM_BINARY_DIR "/bin/qm-pack' " + arguments +
                                    " > out.txt 2>&1";
        return std::system(command.c_str());
    }
    std::string output() const
    {
        std::ifstream listing(folder.native() + "/out.txt");
        return {std::istreambuf_iterator<char>(listing), std::istreambuf_iterator<char>()};
    }
};

TEST_F(PackToolTest, BuildsPackagesTheDatabaseMerges)
{
    writeText("data.txt", "[data#.$]\n.txt >> text\n");
    writeText("hello.txt", std::string(300, 'h'));
    writeText("raw.bin", "12345");
    writeText("list0.txt", "# extension mask name source\n.txt - hello hello.txt\n.ogg voice hi raw.bin raw\n");
    writeText("list1.txt", ".txt - hello raw.bin\n");
    ASSERT_EQ(pack("data000.en list0.txt"), 0);
    ASSERT_EQ(pack("-n 1 data001.en list1.txt"), 0);
    ASSERT_TRUE(build());
    EXPECT_EQ(db.lastPackageNumber(), 1);
    // Package 0 holds 300 letters under this name, but package 1 packs raw.bin under the same name
    // and wins the merge.
    EXPECT_EQ(load(".txt", "hello"), "12345");
    EXPECT_EQ(load(".ogg", "hi", "voice"), "12345");
    ASSERT_EQ(pack("-l -n 1 data001.en"), 0);
    EXPECT_EQ(output().rfind("[.txt] extension [.txt] mask []: 1 files\n  hello ", 0), 0u) << output();
    EXPECT_NE(output().find(" definition 0 number 1 +"), std::string::npos) << output();
    // Listed without its number, the package still shows its entries, each with its own.
    ASSERT_EQ(pack("-l data001.en"), 0);
    EXPECT_NE(output().find("  hello "), std::string::npos) << output();
    EXPECT_NE(output().find(" definition 0 number 1 +"), std::string::npos) << output();

    EXPECT_NE(pack("data002.en missing.txt"), 0);
    writeText("bad.txt", ".txt - a\n");
    EXPECT_NE(pack("data002.en bad.txt"), 0);
    // 300 does not fit the eight-bit number that writePackage takes; cut to eight bits it would
    // become 44.
    EXPECT_NE(pack("-n 300 data002.en list0.txt"), 0);
}

} // namespace
} // namespace qm::test

/*
 * Checks the package index from the rules file to the loaded bytes. A test writes data.txt and
 * some packages, calls build, and then asks db for ids, counts, stamps and contents. Later
 * packages replace single files of earlier ones, and payloads are read when a file is loaded, not
 * during the build. The remaining tests cover the limits on package numbers and definitions,
 * packages damaged after the build, and rules files that are empty, malformed or absent.
 */
#include "PackageFixture.h"

#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

namespace qm::test {
namespace {

// The '#' stands for a three-digit package number, so the pattern fits data000.en, data001.en and
// so on.
constexpr const char* kRules = "# packages\n[data#.$]\n+sound.ogg >> [sound]\n";

std::string lower(std::string text)
{
    // The cast matters: std::tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class FilePackageDBDataTest : public PackageFixture {};

TEST_F(FilePackageDBDataTest, LaterPackagesOverrideFileByFile)
{
    writeText("data.txt", kRules);
    // The stamp is the last argument: 3 for "a", and 9 for the copy of "b" that package 001
    // replaces with one stamped 1.
    writePackage("data000.en", 0, 0,
                 {file(".ogg", "", "a", "a0", 3), file(".ogg", "", "b", "b0", 9), file(".ogg", "", "c", "c0"),
                  file(".ogg", "effect", "x", "x0"), file(".ogg", "effect", "y", "y0")});
    writePackage("data001.en", 0, 1, {file(".ogg", "", "b", "b1", 1)});
    writePackage("data003.en", 0, 3, {file(".ogg", "", "z", "z3")}); // after a gap: never read
    ASSERT_TRUE(build());
    EXPECT_TRUE(db.built());
    // Numbers are tried in sequence and the first gap ends the search. With no data002.en,
    // data003.en is never opened.
    EXPECT_EQ(db.lastPackageNumber(), 1);
    EXPECT_TRUE(logged("Load package [" + lower(enginePath("data001.en")) + "]"));

    // Without a mask all groups of the extension count: a, b and c plus x and y make 5. The "b"
    // found in both packages counts once.
    EXPECT_EQ(db.countFiles(".ogg", ""), 5u);
    EXPECT_EQ(db.countFiles(".ogg", "effect"), 2u);
    EXPECT_EQ(db.countFiles(".ogg", "voice"), 0u);
    // Ids count from 1 inside a group. "a" is 250000001, while "x", the first file of the "effect"
    // group, is 250500001. An id of 0 means not found.
    EXPECT_EQ(db.findFile(".ogg", "a", ""), 250000001u);
    EXPECT_EQ(db.findFile(".ogg", "x", ""), 250500001u);
    EXPECT_EQ(db.findFile(".ogg", "x", "effect"), 250500001u);
    EXPECT_EQ(db.findFile(".ogg", "a", "effect"), 0u);
    // Names are compared with their case.
    EXPECT_EQ(db.findFile(".ogg", "A", ""), 0u);
    // The position counts from 0 and, without a mask, runs on through the groups: a, b and c take
    // 0 to 2, so 3 is "x". Position 5 is past the end and gives 0.
    EXPECT_EQ(db.nthFile(".ogg", 3, ""), 250500001u);
    EXPECT_EQ(db.nthFile(".ogg", 5, ""), 0u);
    EXPECT_EQ(db.nthFile(".ogg", 1, "effect"), 250500002u);
    EXPECT_EQ(db.nthFile(".ogg", 2, "effect"), 0u);

    // The copy from package 001 wins though its stamp is older.
    EXPECT_EQ(load(".ogg", "b"), "b1");
    EXPECT_EQ(load(".ogg", "y", "effect"), "y0");
    const uint32_t a = db.findFile(".ogg", "a", "");
    const uint32_t b = db.findFile(".ogg", "b", "");
    // Compares 3 for "a" with 1 for the "b" of package 001, so "a" is newer. The replaced copy
    // with its 9 would have turned the sign around.
    EXPECT_EQ(db.compareStamps(a, b), 1);
    EXPECT_EQ(db.compareStamps(b, a), -1);
    EXPECT_EQ(db.compareStamps(a, a), 0);
    EXPECT_STREQ(db.entryName(b), "b");
    std::string where;
    EXPECT_TRUE(db.packagePath(b, where));
    EXPECT_EQ(where, "package\\b");

    EXPECT_EQ(load(".ogg", "z"), "(failed)");
    EXPECT_TRUE(logged("\t\tFailed load resource [z.ogg] with mask []: NOT FOUND"));
    // An invalid id also gives 0, the same as equal stamps, so only the log tells the two apart.
    // The message names which argument was wrong.
    EXPECT_EQ(db.compareStamps(0, a), 0);
    EXPECT_TRUE(logged("\n\n\n\nInvalid file index f1\n\n\n\n"));
    EXPECT_EQ(db.compareStamps(a, 250000099), 0);
    EXPECT_TRUE(logged("\n\n\n\nInvalid file index f2\n\n\n\n"));
    EXPECT_EQ(db.entryName(250000099), nullptr);

    db.clear();
    EXPECT_EQ(db.findFile(".ogg", "a", ""), 0u);
    // The same -1 stands for an index that found no packages, since 0 is a real package number.
    EXPECT_EQ(db.lastPackageNumber(), -1);
}

TEST_F(FilePackageDBDataTest, CountsWithPrefix)
{
    writeText("data.txt", kRules);
    writePackage("data000.en", 0, 0,
                 {file(".ogg", "effect", "step01", ""), file(".ogg", "effect", "step02", ""),
                  file(".ogg", "effect", "steps", ""), file(".ogg", "effect", "stone", ""),
                  file(".ogg", "", "stem", ""), file(".ogg", "voice", "step", ""), file(".ogg", "voice", "step1", "")});
    ASSERT_TRUE(build());
    // step01, step02 and steps match, stone does not. The shorter "st" takes in all four.
    EXPECT_EQ(db.countWithPrefix(".ogg", "step", "effect"), 3u);
    EXPECT_EQ(db.countWithPrefix(".ogg", "st", "effect"), 4u);
    // A file named exactly the prefix makes its group count none.
    EXPECT_EQ(db.countWithPrefix(".ogg", "step", "voice"), 0u);
    // Without a mask the first group (in group order) with a match answers.
    EXPECT_EQ(db.countWithPrefix(".ogg", "st", ""), 1u);
    // The group without a mask holds only "stem", which does not match, so the search goes on to
    // "effect" and its three files.
    EXPECT_EQ(db.countWithPrefix(".ogg", "step", ""), 3u);
    // A prefix longer than the names simply counts nothing.
    EXPECT_EQ(db.countWithPrefix(".ogg", std::string(70, 's'), ""), 0u);
}

TEST_F(FilePackageDBDataTest, PayloadsThatAreNotBlocksLoadAsBareBytes)
{
    // The nine bytes are a kind, the payload size and the unpacked size, low byte first. This one
    // claims 100 bytes (0x64) but 11 follow, so it is no block and loads whole, header included.
    // The explicit length of 9 keeps the zero bytes in the string.
    const std::string notMatching = std::string("\x01\x64\0\0\0\x05\0\0\0", 9) + "hello world";
    // Kind 0 is an uncompressed block: the sizes agree with the five bytes that follow, so the
    // header is removed and "hello" remains.
    const std::string stored = std::string("\x00\x05\0\0\0\x05\0\0\0", 9) + "hello";
    // The size of 6 matches "garbag", so this does count as a compressed block, and the load fails
    // instead of falling back to bare bytes.
    const std::string broken = std::string("\x01\x06\0\0\0\x40\0\0\0", 9) + "garbag";
    writeText("data.txt", kRules);
    // The final false has the fixture write the text as given, so these payloads can carry a
    // made-up header or none. "five" is shorter than a header, and "two" starts with a byte that
    // is neither 0 nor 1.
    writePackage("data000.en", 0, 0,
                 {file(".bin", "", "five", "12345", 0, false), file(".bin", "", "two", "\x02 and more bytes", 0, false),
                  file(".bin", "", "mismatch", notMatching, 0, false), file(".bin", "", "stored", stored, 0, false),
                  file(".bin", "", "empty", "", 0, false), file(".bin", "", "broken", broken, 0, false),
                  file(".bin", "", "packed", std::string(5000, 'p'))});
    ASSERT_TRUE(build());
    EXPECT_EQ(load(".bin", "five"), "12345");
    EXPECT_EQ(load(".bin", "two"), "\x02 and more bytes");
    EXPECT_EQ(load(".bin", "mismatch"), notMatching);
    EXPECT_EQ(load(".bin", "stored"), "hello");
    EXPECT_EQ(load(".bin", "empty"), "");
    EXPECT_EQ(load(".bin", "packed"), std::string(5000, 'p'));
    EXPECT_EQ(load(".bin", "broken"), "(failed)");
    EXPECT_TRUE(logged("\t\tFailed load resource [package\\broken]: READ FAILED"));
    // One stream loaded again and again holds each file in turn, and nothing after a failure.
    MemoryStream stream;
    const auto loadInto = [&](const char* name) {
        if (!db.findAndLoad(".bin", name, "", stream))
            return std::string("(failed)");
        // A loaded stream stands at its start, ready to be read.
        EXPECT_EQ(stream.tell(), 0) << name;
        return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
    };
    // The order puts short files after long ones and a good file after the failure, so leftovers
    // in the shared stream would show up against a load into a fresh one.
    for (const char* name : {"packed", "packed", "five", "packed", "broken", "stored", "packed", "empty"}) {
        const std::string alone = load(".bin", name);
        EXPECT_EQ(loadInto(name), alone) << name;
        if (alone == "(failed)") {
            EXPECT_EQ(stream.size(), 0);
        }
    }
    // Id 0 is refused at once, while an unknown id gets as far as opening the file, hence the
    // different messages.
    EXPECT_FALSE(db.loadById(0, stream));
    EXPECT_TRUE(logged("Can't load invalid file handler"));
    EXPECT_FALSE(db.loadById(250000099, stream));
    EXPECT_TRUE(logged("\t\tFailed load resource []: READ OPENING FAILED"));
}

TEST_F(FilePackageDBDataTest, APackageCutShortAfterTheBuildFailsOnlyTheFilesItLost)
{
    writeText("data.txt", kRules);
    writePackage("data000.en", 0, 0,
                 {file(".bin", "", "first", "kept", 0, false),
                  file(".bin", "", "last", std::string(200000, 'x'), 0, false)});
    ASSERT_TRUE(build());
    // Cuts into the 200000 bytes of "last" but leaves "first", stored before it, complete.
    std::filesystem::resize_file(folder.native("data000.en"), 100000);
    EXPECT_EQ(load(".bin", "last"), "(failed)");
    EXPECT_TRUE(logged("\t\tFailed load resource [package\\last]: READ FAILED"));
    // Loaded after the failure on purpose: one failed read must not spoil the next from the same
    // package.
    EXPECT_EQ(load(".bin", "first"), "kept");
}

TEST_F(FilePackageDBDataTest, DefinitionsWithoutNumberOrContent)
{
    // A pattern without '#' is read once; a definition without content lines ends the
    // definitions tried for every number.
    writeText("data.txt", "[single.pak]\n.x >> y\n[data#]\n.x >> y\n[empty#]\n[later#]\n.x >> y\n");
    // The two numbers are the definition's position in the rules file and the package number, both
    // from 0. So data001 below carries 1 and 1, and later000 carries 3 and 0.
    writePackage("single.pak", 0, 0, {file(".x", "", "one", "1")});
    writePackage("data000", 1, 0, {file(".x", "", "one", "2")});
    writePackage("data001", 1, 1, {file(".x", "", "two", "2")});
    writePackage("later000", 3, 0, {file(".x", "", "three", "3")});
    ASSERT_TRUE(build());
    EXPECT_EQ(db.lastPackageNumber(), 1);
    // Both single.pak and data000 hold "one", and the numbered package wins.
    EXPECT_EQ(load(".x", "one"), "2");
    EXPECT_EQ(load(".x", "two"), "2");
    EXPECT_EQ(db.findFile(".x", "three", ""), 0u);
}

TEST_F(FilePackageDBDataTest, PackageNumbersStopAt255)
{
    writeText("data.txt", "[p#]\n.x >> y\n");
    char name[16];
    // Writes 257 packages, one more than are read. The last number would wrap to 0 as a byte, so
    // reading p256 would confuse it with p000.
    for (int n = 0; n <= 256; ++n) {
        std::snprintf(name, sizeof name, "p%03d", n);
        writePackage(name, 0, uint8_t(n), {file(".x", "", name, "")});
    }
    ASSERT_TRUE(build());
    EXPECT_EQ(db.lastPackageNumber(), 255);
    EXPECT_EQ(db.countFiles(".x", ""), 256u);
    EXPECT_EQ(db.findFile(".x", "p256", ""), 0u);
    EXPECT_TRUE(logged("Package numbers stop at 255"));
}

TEST_F(FilePackageDBDataTest, DefinitionsPastAByteAreNotRead)
{
    std::string rules;
    // Makes 257 definitions, numbered 0 to 256. The last position does not fit in a byte, which is
    // why p256 is written with 0 below.
    for (int k = 0; k <= 256; ++k)
        rules += "[p" + std::to_string(k) + "]\n.x >> y\n";
    writeText("data.txt", rules);
    writePackage("p255", 255, 0, {file(".x", "", "last", "1")});
    writePackage("p256", 0, 0, {file(".x", "", "beyond", "2")});
    // Definitions whose package does not exist are no error: 255 of those read find nothing.
    ASSERT_TRUE(build());
    EXPECT_TRUE(logged("Package definitions after the first 256 are not read"));
    EXPECT_EQ(load(".x", "last"), "1");
    EXPECT_EQ(db.findFile(".x", "beyond", ""), 0u);
}

TEST_F(FilePackageDBDataTest, RulesFileErrorsFailTheBuild)
{
    const std::string rules = lower(enginePath("data.txt"));
    writeText("data.txt", "");
    ASSERT_TRUE(build()); // an empty rules file finds no packages
    EXPECT_EQ(db.lastPackageNumber(), -1);

    // A content line without ">>" makes the whole rules file fail, and the index then counts as
    // not built.
    writeText("data.txt", "[data#.$]\n.ogg [sound]\n");
    EXPECT_FALSE(build());
    EXPECT_FALSE(db.built());
    EXPECT_TRUE(logged("Can't initialize resource rules from file [" + rules + "]"));

    std::remove((folder.native() + "/data.txt").c_str());
    // Cleared so that the comparison below covers the complete log of this build.
    log.clear();
    EXPECT_FALSE(db.build());
    // A missing file logs its own message first, then the general one that a malformed file also
    // causes.
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Expected game resources rules file at [" + rules + "]",
                                                    "Can't initialize resource rules from file [" + rules + "]"}));
}

} // namespace
} // namespace qm::test

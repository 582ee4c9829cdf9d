/*
 * Feeds the database packages with broken directories, headers and trailers and checks what it
 * logs and what it still loads. Small builders write the directory and header into memory, and
 * writeMalformed puts them behind the bytes "hello", with good values next to bad ones. A table
 * row then names the expected message and whether the sound entry "good" survives. The last test
 * skips the builders and writes whole files byte by byte. In all of these the build itself must
 * succeed.
 */
#include "PackageFixture.h"

#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "core/stream/WinFileStream.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <vector>

namespace qm::test {
namespace {

using Build = std::function<void(StreamWriter&)>;

// The defaults describe a sound entry, the five bytes "hello" at offset 0 in definition 0, so a
// case states just what it breaks. The name is copied without a length check and must stay within
// 63 characters; a longer one has to be written by hand.
PackageFileEntry entry(const char* name, uint32_t offset = 0, uint32_t size = 5, uint8_t definition = 0)
{
    PackageFileEntry e;
    e.definitionIndex = definition;
    std::strcpy(e.name, name);
    e.offset = offset;
    e.size = size;
    return e;
}

// A section is an entry count, the entries, and then the group name, extension, mask and one more
// string. Passing a different group alone makes the section end disagree with itself or grow too
// long.
void section(StreamWriter& w, const std::vector<PackageFileEntry>& entries, const std::string& group = ".bin")
{
    w.u32(uint32_t(entries.size()));
    for (const PackageFileEntry& e : entries)
        PackageWriter::writeEntry(w, e);
    PackageWriter::writeSectionEnd(w, {group, ".bin", "", ""});
}

// The lambda copies the entries, because it runs long after this function's parameter is gone.
Build oneSection(std::vector<PackageFileEntry> entries)
{
    return [=](StreamWriter& w) { section(w, entries); };
}

// A header starts with the section count and the name count; here there are no names to follow.
void sections(StreamWriter& w, uint32_t count)
{
    w.u32(count).u32(0);
}

// Packages whose directory or header was written by hand around the bytes "hello" at
// offset 0. Each is logged, contributes what is sound, and never stops the build.
class PackageMalformedTest : public PackageFixture {
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        writeText("data.txt", "[data#]\n.bin >> bin\n");
    }

    // Replaces the package of the previous case. Directory and header are built in memory first,
    // since writeTail takes them as finished streams and puts them after the content.
    void writeMalformed(const Build& directory, const Build& header)
    {
        auto file = WinFileStream::openForWriting(enginePath("data000"));
        ASSERT_NE(file, nullptr);
        file->write("hello", 5);
        MemoryStream dir, head;
        StreamWriter d(dir), h(head);
        directory(d);
        header(h);
        ASSERT_TRUE(PackageWriter::writeTail(*file, dir, head));
    }
    std::string message(const char* format) const
    {
        std::string path = enginePath("data000");
        for (char& ch : path)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return formatText(format, path.c_str());
    }
};

TEST_F(PackageMalformedTest, BadEntriesAndSectionsAreSkipped)
{
    struct Case {
        const char* what;
        Build directory;
        Build header;
        const char* message;
        bool goodFound;
    };
    const std::string longName(100, 'n');
    // Offsets in the messages count from the start of the directory or header. In "size wrapping
    // around", 0xfffffff0 + 0x20 is 0x10 in 32 bits and would seem to lie inside the file. In
    // "name count past the names", two counts take 8 bytes and the name "ab" 4, so the second name
    // starts at 12; its length field ends at 14, where 5 bytes are announced and 1 is left. The 50
    // bytes in "huge section count" are the directory: 4 for the count, 30 for the entry and 16
    // for the section end.
    const Case cases[] = {
        {"another package", oneSection({entry("x", 0, 5, 1), entry("good")}), [](StreamWriter& w) { sections(w, 1); },
         "Skip package [%s] file [x] at +0 with size 5: it names another package", true},
        {"offset past the end", oneSection({entry("good"), entry("x", 1000)}), [](StreamWriter& w) { sections(w, 1); },
         "Skip package [%s] file [x] at +1000 with size 5: it lies outside the file", true},
        {"size wrapping around", oneSection({entry("x", 0xfffffff0u, 0x20), entry("good")}),
         [](StreamWriter& w) { sections(w, 1); },
         "Skip package [%s] file [x] at +4294967280 with size 32: it lies outside the file", true},
        {"over-long name",
         [&](StreamWriter& w) {
             // Writes the first of two entries field by field, because the name array of
             // PackageFileEntry can't hold 100 characters. The sound entry after it shows that the
             // reader skips the full stored name and stays in step.
             w.u32(2).u8(0).u8(0).u16(0).u16(100).bytes(longName.data(), 100).u32(0).u32(5).u32(0).u64(0);
             PackageWriter::writeEntry(w, entry("good"));
             PackageWriter::writeSectionEnd(w, {".bin", ".bin", "", ""});
         },
         [](StreamWriter& w) { sections(w, 1); },
         "Skip package [%s] file [nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn] at +0 with size 5: "
         "its name is longer than 63 bytes",
         true},
        {"over-long group", [](StreamWriter& w) { section(w, {entry("good")}, std::string(200, 'g')); },
         [](StreamWriter& w) { sections(w, 1); },
         "Skip package [%s] section at +0: its group strings are longer than 127 bytes", false},
        {"huge entry count", [](StreamWriter& w) { w.u32(0xffffffffu).zeros(20); }, [](StreamWriter& w) { sections(w, 1); },
         "Bad package [%s] directory at +0: entry count beyond the data", false},
        {"entry count past the entries", [](StreamWriter& w) { w.u32(2); PackageWriter::writeEntry(w, entry("good")); },
         [](StreamWriter& w) { sections(w, 1); }, "Bad package [%s] directory at +0: entry count beyond the data",
         false},
        {"section cut short",
         [](StreamWriter& w) {
             // Ends after the group name: 4 bytes of count, 30 of entry and 6 of name make the 40
             // in the expected message.
             w.u32(1);
             PackageWriter::writeEntry(w, entry("good"));
             w.u16(4).bytes(".bin", 4);
         },
         [](StreamWriter& w) { sections(w, 1); }, "Bad package [%s] directory at +40: section cut short", false},
        {"huge section count", oneSection({entry("good")}), [](StreamWriter& w) { sections(w, 0x10000000); },
         "Bad package [%s] header: 268435456 sections in 50 bytes", true},
        {"huge name count", oneSection({entry("good")}), [](StreamWriter& w) { w.u32(1).u32(0xffffffffu); },
         "Bad package [%s] header at +8", true},
        {"name count past the names", oneSection({entry("good")}),
         [](StreamWriter& w) { w.u32(1).u32(2).u16(2).bytes("ab", 2).u16(5).bytes("x", 1); },
         "Bad package [%s] header at +14", true},
        {"over-long header name", oneSection({entry("good")}),
         [](StreamWriter& w) { w.u32(1).u32(1).u16(2000).zeros(2000); },
         "Bad package [%s] header name: longer than 1023 bytes", true},
        {"no sections", oneSection({entry("good")}), [](StreamWriter& w) { sections(w, 0); }, nullptr, false},
    };
    // The same database is built again for each case. A case that expects no file after one that
    // found it also shows that a build drops the earlier contents.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeMalformed(c.directory, c.header);
        log.clear();
        ASSERT_TRUE(build());
        // A case without a message checks the file count alone.
        if (c.message) {
            EXPECT_TRUE(logged(message(c.message))) << ::testing::PrintToString(logTexts());
        }
        EXPECT_EQ(db.countFiles(".bin", ""), c.goodFound ? 1u : 0u);
        // A damaged header doesn't cost the entries of a sound directory, so those cases still
        // load the file.
        if (c.goodFound) {
            EXPECT_EQ(load(".bin", "good"), "hello");
        }
    }
}

// Sections whose group name disagrees with their extension and mask merge file by file:
// the first goes to the group it names, the second finds no group by extension and mask
// and meets the same name there, the third names that group consistently and overrides.
TEST_F(PackageMalformedTest, InconsistentSectionsMergeFileByFile)
{
    // The group name says mask "voice" while the mask field is empty, which is the disagreement
    // under test.
    const auto inconsistent = [](StreamWriter& w, uint32_t offset) {
        w.u32(1);
        PackageWriter::writeEntry(w, entry("a", offset, 1));
        PackageWriter::writeSectionEnd(w, {".ogg@voice", ".ogg", "", ""});
    };
    writeMalformed(
        [&](StreamWriter& w) {
            // The three sections hold one byte each of "hello", at offsets 0, 1 and 2. The loaded
            // text thus tells which one won: "h", "e" or "l".
            inconsistent(w, 0);
            inconsistent(w, 1);
            w.u32(1);
            PackageWriter::writeEntry(w, entry("a", 2, 1));
            PackageWriter::writeSectionEnd(w, {".ogg@voice", ".ogg", "voice", ""});
        },
        [](StreamWriter& w) { sections(w, 3); });
    ASSERT_TRUE(build());
    EXPECT_TRUE(logged("Can't add package file [a]: Already registered"));
    // Stops the test if there is no group, as the next line reads the first one.
    ASSERT_EQ(db.catalogue().groups().size(), 1u);
    EXPECT_EQ(db.catalogue().groups()[0].mask, "voice");
    EXPECT_EQ(load(".ogg", "a", "voice"), "l");
}

TEST_F(PackageMalformedTest, BrokenTrailers)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The last four bytes are the trailer, a little-endian directory offset: 88 13 00 00 is 5000
    // in a file of 9 bytes, and 00 00 00 90 is 0x90000000, which is negative as a signed 32-bit
    // number. An offset of 3 leaves two bytes before the trailer. Lengths are given explicitly
    // because the strings contain zero bytes.
    const Case cases[] = {
        {"directory past the end", std::string("hello\x88\x13\0\0", 9)},
        {"directory inside the trailer", std::string("hello\x03\0\0\0", 9)},
        {"directory beyond 2 GiB", std::string("hello\0\0\0\x90", 9)},
        {"empty", ""},
        {"shorter than a trailer", "hel"},
        {"directory that is not a block", std::string("\x07hello world\0\0\0\0", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the file whole, without writeTail, so that the trailer itself can be wrong or
        // absent.
        writeText("data000", c.bytes);
        log.clear();
        ASSERT_TRUE(build());
        EXPECT_EQ(db.catalogue().groups().size(), 0u);
        // Every one is reported, down to a file of no bytes at all.
        EXPECT_TRUE(logged(message("Fail read package data [%s]")));
        EXPECT_TRUE(logged(message("Fail read package header [%s]")));
    }
}

} // namespace
} // namespace qm::test

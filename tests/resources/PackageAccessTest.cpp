/*
 * Checks the ways to reach a packed file without loading it whole: the package's shared stream, a
 * stream owned by the caller, and a memory mapping. The fixture builds one package and keeps the
 * ids of its four files, which the tests pass to the database. The shared stream and the mapping
 * exclude each other within a package, so the order of open and close calls decides which calls
 * succeed. Refusals are recognised by their exact log text. The last test calls PackageLists
 * directly, with no package loaded.
 */
#include "PackageFixture.h"

#include "core/stream/MemoryStream.h"
#include "core/stream/WinFileStream.h"
#include "resources/FileMapping.h"
#include "resources/PackageLists.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

namespace qm::test {
namespace {

// One package whose file "c" lies past the first 65,536 bytes.
class PackageAccessTest : public PackageFixture {
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        // 7919 leaves 15 when divided by 26, so neighbouring letters differ and the sequence runs
        // through the whole alphabet before it repeats. A read from a slightly wrong offset
        // therefore shows.
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = char('a' + (i * 7919) % 26);
        writeText("data.txt", "[data#.$]\n.bin >> bin\n");
        // Compression is off for these files, since the tests compare the mapped bytes directly
        // with the original content.
        writePackage("data000.en", 0, 0,
                     {file(".bin", "", "a", "aaaa", 0, false), file(".bin", "", "b", big, 0, false),
                      file(".bin", "", "c", "ccc", 0, false), file(".bin", "", "empty", "", 0, false)});
        ASSERT_TRUE(build());
        a = db.findFile(".bin", "a", "");
        b = db.findFile(".bin", "b", "");
        c = db.findFile(".bin", "c", "");
        empty = db.findFile(".bin", "empty", "");
        package = enginePath("data000.en");
        // Log messages give the package path in lower case. The cast keeps negative char values
        // away from tolower, for which they are undefined.
        for (char& ch : package)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
    }

    static std::string read(DataStream& stream, int32_t size)
    {
        // The count read is not checked here, but after a short read the zeros left in the string
        // make the comparison fail.
        std::string text(size_t(size), '\0');
        stream.read(text.data(), size);
        return text;
    }
    std::string packageMessage(const char* format, const char* name) const
    {
        return formatText(format, package.c_str(), name);
    }

    std::string big = std::string(70000, ' ');
    uint32_t a = 0, b = 0, c = 0, empty = 0;
    std::string package;
};

TEST_F(PackageAccessTest, OneFileAtATimeOnTheSharedStream)
{
    uint32_t size = 0;
    DataStream* shared = db.openFile(a, &size, false);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(read(*shared, 4), "aaaa");
    // The open file a blocks c, which lives in the same package. The size is still reported,
    // although no stream is returned.
    EXPECT_EQ(db.openFile(c, &size, false), nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(logged(packageMessage("Can't open package [%s] file [%s]: already opened", "c")));
    // Opening the same file twice gives a different message from opening a second file of a busy
    // package.
    EXPECT_EQ(db.openFile(a, nullptr, false), nullptr);
    EXPECT_TRUE(logged("Can't open file [a]: already opened"));

    // A caller's own stream is independent of the shared one.
    std::unique_ptr<WinFileStream> own;
    ASSERT_TRUE(db.openStream(c, own, &size, false));
    EXPECT_EQ(read(*own, 3), "ccc");
    // The caller's stream still holds c, so it can't take b as well.
    EXPECT_FALSE(db.openStream(b, own, nullptr, false));
    EXPECT_TRUE(logged(packageMessage("Can't open package [%s] stream file [%s]: already opened", "b")));
    ASSERT_TRUE(db.closeStream(c, own));
    EXPECT_EQ(own, nullptr);
    EXPECT_FALSE(db.closeStream(c, own));
    EXPECT_TRUE(logged("Can't close stream file [c]: first open"));

    // An empty file loads while its package is busy.
    MemoryStream stream;
    EXPECT_TRUE(db.loadById(empty, stream));
    EXPECT_EQ(stream.size(), 0);

    EXPECT_TRUE(db.closeFile(a));
    EXPECT_FALSE(db.closeFile(a));
    EXPECT_TRUE(logged("Can't close file [a]: first open"));
    // Once a is closed the package can serve c, and it hands out the same stream object as before.
    EXPECT_EQ(db.openFile(c, nullptr, false), shared);
    EXPECT_EQ(read(*shared, 3), "ccc");
    EXPECT_TRUE(db.closeFile(c));

    // Nothing is open at this point, so the write flag alone causes these two refusals.
    EXPECT_EQ(db.openFile(a, nullptr, true), nullptr);
    EXPECT_TRUE(logged("Can't write to package from default resources APi"));
    EXPECT_FALSE(db.openStream(a, own, nullptr, true));
    EXPECT_TRUE(logged("Can't write to package stream from default resources APi"));
}

TEST_F(PackageAccessTest, MappingAFile)
{
    uint32_t size = 0;
    const FileMapping* mapping = db.mapFile(c, &size);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapping->data()), 3), "ccc");
    EXPECT_EQ(db.mapFile(c, nullptr), nullptr);
    EXPECT_TRUE(logged("Can't open file map [c]: already opened"));
    // The mapping of c keeps the whole package busy, both for a second mapping and for the shared
    // stream below.
    EXPECT_EQ(db.mapFile(a, nullptr), nullptr);
    EXPECT_TRUE(logged(packageMessage("Can't open package [%s] file map [%s]: already opened", "a")));
    EXPECT_EQ(db.openFile(a, nullptr, false), nullptr);
    EXPECT_TRUE(logged(packageMessage("Can't open package [%s] file [%s]: already opened", "a")));
    EXPECT_TRUE(db.unmapFile(c));
    EXPECT_FALSE(db.unmapFile(c));
    EXPECT_TRUE(logged("Can't close file map [c]: first open as map"));

    // Clearing the log lets the next check show that the empty file gives this one message and no
    // other.
    log.clear();
    EXPECT_EQ(db.mapFile(empty, &size), nullptr);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Try to open empty map to file [empty]: size = 0 Bytes "});

    // At 70000 bytes this file is longer than one 65,536-byte granule, so the comparison covers a
    // view that crosses a granule boundary.
    mapping = db.mapFile(b, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(std::memcmp(mapping->data(), big.data(), big.size()), 0);
    EXPECT_TRUE(db.unmapFile(b));

    // Unmapping a file open as a stream fails and leaves the stream open.
    ASSERT_NE(db.openFile(a, nullptr, false), nullptr);
    EXPECT_FALSE(db.unmapFile(a));
    EXPECT_TRUE(logged("Can't close file map [a]: first open as map"));
    EXPECT_TRUE(db.closeFile(a));
}

TEST_F(PackageAccessTest, EntriesOfNoLoadedPackage)
{
    PackageLists lists;
    PackageFileEntry entry;
    entry.definitionIndex = 3;
    std::strcpy(entry.name, "lost");
    log.clear();
    EXPECT_EQ(lists.openEntry(entry, nullptr, false), nullptr);
    EXPECT_EQ(lists.mapEntry(entry, nullptr), nullptr); // size 0: refused before the lookup
    entry.size = 1;
    EXPECT_EQ(lists.mapEntry(entry, nullptr), nullptr);
    // With the open flag set, closing gets as far as the package lookup and reports the missing
    // package, not a file that was never opened.
    entry.flags = PackageFileEntry::kOpen;
    std::unique_ptr<WinFileStream> own;
    EXPECT_FALSE(lists.closeEntryStream(entry, own));
    // The four refused calls leave one message each, in call order. The second names the size and
    // no package, because an empty entry is turned away first.
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Can't access package [3:0] intrface",
                                                    "Try to open empty map to file [lost]: size = 0 Bytes ",
                                                    "Can't access package [3:0] intrface",
                                                    "Can't access package [3:0] interface"}));
}

} // namespace
} // namespace qm::test

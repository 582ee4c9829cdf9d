/*
 * Checks that a container of named byte blocks survives the trip from writer to file to reader,
 * and that damaged input is turned away with the right log line. The fixture joins three things: a
 * slot in the path table, a file in a temporary folder and the container that finds this file
 * through the slot. A test therefore sets the slot and writes the file before it calls load(), or
 * skips both and hands over raw bytes through loadBytes(). Failures are read from the return value
 * together with the last captured log text.
 */
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "render/ResourceContainer.h"
#include "render/ResourceContainerWriter.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace {

using Bytes = std::vector<uint8_t>;

// A container file named by path 39 + 74 (the shader package's slot) in a temporary folder.
class ResourceContainerTest : public ::testing::Test {
protected:
    void SetUp() override { paths.setupFor(folder.engine("game.exe"), ""); }

    // Sets the slot before writing, so load() finds the file whatever slot a test used before.
    // Opening the stream truncates the file, so a second call leaves just the new bytes, and the
    // temporary stream closes at the end of its statement.
    void writePackage(const Bytes& bytes)
    {
        paths.setSlot(AppPaths::kShaderPackageName, "shaders.0035");
        std::ofstream(folder.native("shaders.0035"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Writes the entries to a plain stream first and then packs that stream into a second one.
    // With compress false the result is the plain layout itself, which the golden test relies on.
    static Bytes contents(std::vector<ResourceContainer::Entry> entries, bool compress)
    {
        MemoryStream plain;
        MemoryStream packed;
        EXPECT_TRUE(ResourceContainerWriter::write(std::move(entries), plain));
        EXPECT_GE(plain.writePacked(packed, compress, 9), 0);
        return Bytes(packed.data(), packed.data() + packed.size());
    }

    // The executable's folder as the path table spells it, lower-cased.
    std::string packagePath() const { return paths.get(AppPaths::kShaderPackage); }

    bool loadBytes(const Bytes& bytes)
    {
        MemoryStream stream(bytes.data(), int32_t(bytes.size()));
        return container.loadFromMemory(stream);
    }

    test::TempFolder folder;
    AppPaths paths;
    test::LogCapture log;
    // Must stay below paths, since members are built in declaration order. It sees slots that a
    // test sets after construction.
    ResourceContainer container{paths, "render shaders", 74};
};

// The layout is a 4-byte count, then per entry a 2-byte name length, the name, a 4-byte data
// length and the data, low byte first. Here that gives 4 + (2 + 2 + 4 + 3) + (2 + 1 + 4) = 22
// bytes. The writer gets "b" before "ab" at the end and still has to put "ab" first.
TEST_F(ResourceContainerTest, ReadsTheGoldenLayout)
{
    // count 2; "ab" with 3 bytes; "b" with none.
    const Bytes golden = {2, 0, 0, 0, 2, 0, 'a', 'b', 3, 0, 0, 0, 7, 8, 9, 1, 0, 'b', 0, 0, 0, 0};
    writePackage(golden);
    EXPECT_TRUE(packagePath().ends_with("\\shaders.0035")) << packagePath();
    ASSERT_TRUE(container.load());
    ASSERT_EQ(container.entries().size(), 2u);
    const auto* ab = container.find("ab");
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(Bytes(ab->data.begin(), ab->data.end()), (Bytes{7, 8, 9}));
    ASSERT_NE(container.find("b"), nullptr);
    EXPECT_TRUE(container.find("b")->data.empty());
    EXPECT_EQ(log.texts().back(), "Loaded container render shaders from file [" + packagePath() + "]");
    // The writer produces the same bytes.
    EXPECT_EQ(contents({{"b", {}}, {"ab", {7, 8, 9}}}, false), golden);
}

TEST_F(ResourceContainerTest, ReadsAZlibBlockAndFindsByUnsignedByteOrder)
{
    // As a signed char 0xC0 would be negative and sort ahead of the letters; as an unsigned byte
    // it is 192 and follows 'z' (122). "Abc" and "abc" must stay two separate entries.
    std::vector<ResourceContainer::Entry> entries = {
        {"vs_2_0VS_SHADOWD", {1}}, {"Abc", {2}}, {"abc", {3}}, {"", {4}}, {"\xC0x", {5}}, {"zz", {6}}};
    writePackage(contents(entries, true));
    ASSERT_TRUE(container.load());
    EXPECT_EQ(container.entries().front().name, ""); // an empty name sorts first
    EXPECT_EQ(container.entries().back().name, "\xC0x"); // bytes above 127 sort last
    for (const auto& e : entries) {
        const auto* found = container.find(e.name);
        ASSERT_NE(found, nullptr) << e.name;
        EXPECT_EQ(Bytes(found->data.begin(), found->data.end()), e.data);
    }
}

TEST_F(ResourceContainerTest, AnEmptyContainerLoadsAndEveryLookupIsLogged)
{
    // This file is not empty: it packs a container whose count is 0, which is valid, unlike the
    // file of no bytes that load() refuses.
    writePackage(contents({}, true));
    ASSERT_TRUE(container.load());
    EXPECT_EQ(container.find("vs_2_0vs-dyn20-"), nullptr);
    EXPECT_EQ(log.texts().back(), "Container render shaders: can't find resource [vs_2_0vs-dyn20-] in database");
}

TEST_F(ResourceContainerTest, MissingOrEmptyFilesAreRefused)
{
    paths.setSlot(AppPaths::kShaderPackageName, "shaders.0035");
    EXPECT_FALSE(container.load());
    EXPECT_EQ(log.texts().back(),
              "Container render shaders: Can't open source file [" + packagePath() + "]");
    // The file now exists but holds no bytes, so opening succeeds and the failure moves on to the
    // read, with its own message.
    writePackage({});
    EXPECT_FALSE(container.load());
    EXPECT_EQ(log.texts().back(),
              "Container render shaders: Can't read data from file [" + packagePath() + "]");
}

// A read started ahead gives load() the same entries and the same messages, logged by load()
// itself; a path changed since the read started is read again.
TEST_F(ResourceContainerTest, APrefetchedReadLoadsAsAPlainOne)
{
    paths.setSlot(AppPaths::kShaderPackageName, "shaders.0035");
    container.prefetch();
    // Taken after prefetch(), so the one further line has to come from load().
    const size_t logged = log.texts().size();
    EXPECT_FALSE(container.load());
    ASSERT_EQ(log.texts().size(), logged + 1);
    EXPECT_EQ(log.texts().back(), "Container render shaders: Can't open source file [" + packagePath() + "]");

    writePackage(contents({{"ab", {7, 8, 9}}}, true));
    container.prefetch();
    ASSERT_TRUE(container.load());
    ASSERT_NE(container.find("ab"), nullptr);
    EXPECT_EQ(container.find("ab")->data.size(), 3u);

    // The read started here is of a good file; using it after the slot changes would make load()
    // succeed.
    container.prefetch();
    paths.setSlot(AppPaths::kShaderPackageName, "shaders.0036");
    std::ofstream(folder.native("shaders.0036"), std::ios::binary);
    EXPECT_FALSE(container.load()); // the empty file at the new path, not the prefetched one
    EXPECT_EQ(log.texts().back(), "Container render shaders: Can't read data from file [" + packagePath() + "]");
}

TEST_F(ResourceContainerTest, CountsLengthsAndSizesBeyondTheBytesLeftAreRefused)
{
    // In the fourth case the data length is four 0xFF bytes: 4294967295 unsigned or -1 signed, and
    // it must be refused under either reading.
    const std::vector<Bytes> cases = {
        {0xFF, 0xFF, 0xFF, 0x7F},                            // a count no file can hold
        {2, 0, 0, 0, 1, 0, 'a', 0, 0, 0, 0},                 // the second entry is missing
        {1, 0, 0, 0, 9, 0, 'a', 'b'},                        // the name runs past the end
        {1, 0, 0, 0, 1, 0, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 1},  // the data runs past the end
        {1, 0, 0},                                           // not even a count
    };
    for (const Bytes& bytes : cases) {
        EXPECT_FALSE(loadBytes(bytes));
        EXPECT_EQ(log.texts().back(), "Container render shaders: Can't read data from memory file");
    }
}

TEST_F(ResourceContainerTest, NamesLongerThan127BytesAreRefusedAndEarlierEntriesKept)
{
    // The second entry is complete, with a name length of 128 (bytes 128, 0), 128 letters and a
    // data length of 0. Its refusal is thus due to the name length and not to missing bytes.
    Bytes bytes = {2, 0, 0, 0, 1, 0, 'a', 1, 0, 0, 0, 42, 128, 0};
    bytes.insert(bytes.end(), 128, 'n');
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    EXPECT_FALSE(loadBytes(bytes));
    ASSERT_EQ(container.entries().size(), 1u);
    EXPECT_EQ(container.entries()[0].name, "a");

    // The writer keeps the same limit as the reader: 128 is the first length refused and 127 the
    // last accepted.
    MemoryStream out;
    EXPECT_FALSE(ResourceContainerWriter::write({{std::string(128, 'n'), {}}}, out));
    EXPECT_TRUE(ResourceContainerWriter::write({{std::string(127, 'n'), {}}}, out));
}

} // namespace
} // namespace qm

/*
 * Checks how a memory stream is written as a packed block and read back from files, other streams
 * and plain memory. A block is a 9-byte header (method byte, then stored and unpacked sizes as
 * little-endian 32-bit values) followed by the body. Where the total length is known and the
 * header does not fit it, the bytes are taken as bare content; where it is unknown, a bad header
 * is an error. The helpers build blocks by hand so that headers can disagree with their bodies,
 * and the fixture captures the log messages that failures leave.
 */
#include "support/LogCapture.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "core/stream/WinFileStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace qm {
namespace {

std::vector<uint8_t> bytesOf(MemoryStream& s)
{
    return s.data() ? std::vector<uint8_t>(s.data(), s.data() + s.size()) : std::vector<uint8_t>();
}

// The repeating 0 to 6 pattern compresses well, which keeps the packed form of 100 bytes small
// enough for a one-byte size in the header check.
std::vector<uint8_t> sample(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i % 7);
    return bytes;
}

// A stream holding a block header (method, stored, unpacked) and the given body.
MemoryStream block(uint8_t method, uint32_t stored, uint32_t unpacked, const std::vector<uint8_t>& body)
{
    // The sizes are written as passed and never derived from the body, which lets a case claim
    // more or less than it holds.
    MemoryStream s;
    StreamWriter(s).u8(method).u32(stored).u32(unpacked).bytes(body.data(), int32_t(body.size()));
    // Rewinds so that a reader starts at the header. Code that wants to append to the block has to
    // move to the end first.
    s.setPosition(0);
    return s;
}

std::vector<uint8_t> zlibBytes(const std::vector<uint8_t>& content)
{
    // On input length is the room available, and compress2 replaces it with the bytes produced,
    // hence the resize afterwards.
    uLongf length = compressBound(uLong(content.size()));
    std::vector<uint8_t> out(length);
    compress2(out.data(), &length, content.data(), uLong(content.size()), 9);
    out.resize(length);
    return out;
}

class PackedBlock : public ::testing::Test {
protected:
    std::vector<std::string> messages() const { return capture.texts(); }
    test::LogCapture capture;
};

TEST_F(PackedBlock, HundredBytesThroughAFile)
{
    test::TempFolder folder;
    const std::string path = folder.engine("block.bin");
    const std::vector<uint8_t> content = sample(100);
    MemoryStream s;
    s.write(content.data(), 100);
    int32_t written = 0;
    {
        // The inner scope ends the writer's life before the same path is opened for reading.
        auto file = WinFileStream::openForWriting(path);
        ASSERT_TRUE(file);
        written = s.writePacked(*file, true, 9);
    }
    const std::vector<uint8_t> packed = bytesOf(s); // the stream now holds the compressed bytes
    // The returned count includes the 9 header bytes as well as the compressed body.
    ASSERT_EQ(written, int32_t(packed.size()) + 9);

    auto file = WinFileStream::openForReading(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), written);
    uint8_t header[9];
    file->read(header, 9);
    const uint8_t expected[9] = {1, uint8_t(packed.size()), 0, 0, 0, 100, 0, 0, 0};
    EXPECT_EQ(std::memcmp(header, expected, 9), 0);

    file->setPosition(0);
    MemoryStream back;
    // With the whole-file flag the length argument can be 0, as the total comes from the file
    // itself. The result counts packed bytes consumed, not the 100 unpacked ones, and the stream
    // ends up rewound.
    ASSERT_EQ(back.readPacked(*file, true, 0), written);
    EXPECT_EQ(bytesOf(back), content);
    EXPECT_EQ(back.tell(), 0);
}

TEST_F(PackedBlock, UncompressedIsBare)
{
    MemoryStream s;
    s.write("abcdef", 6);
    MemoryStream target;
    // Without compression there is no header at all, so the target holds just the six content
    // bytes.
    EXPECT_EQ(s.writePacked(target, false, 9), 6);
    EXPECT_EQ(bytesOf(target), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST_F(PackedBlock, CompressionFailureWritesBare)
{
    MemoryStream s;
    s.write("abcdef", 6);
    MemoryStream target;
    // zlib answers an invalid level with -2 (Z_STREAM_ERROR). The write still succeeds by falling
    // back to the bare six bytes, so the log is the one sign that compression failed.
    EXPECT_EQ(s.writePacked(target, true, 42), 6); // 42 is no zlib level
    EXPECT_EQ(target.size(), 6);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Failed compress memory stream (-2)", "Can't compress memory data"}));
}

TEST_F(PackedBlock, ShortWriteFails)
{
    const std::vector<uint8_t> content = sample(100);
    uint8_t room[20];
    for (bool compress : {false, true}) {
        MemoryStream s;
        s.write(content.data(), 100);
        // Fixed buffers cannot grow, so both writes run out of room: 20 bytes are too few for the
        // 100 raw ones, and 12 hold the header plus three bytes of the body.
        MemoryStream target(static_cast<void*>(room), int32_t(compress ? 12 : 20));
        EXPECT_EQ(s.writePacked(target, compress, 9), -1) << compress;
    }
}

TEST_F(PackedBlock, BareFallbacks)
{
    struct Case { const char* name; std::vector<uint8_t> bytes; bool whole; int32_t length; };
    // In these cases the header bytes are themselves content and must come back with the rest. The
    // fit is tested as 9 + stored size against the total: 9 + 5 = 14 is not 10, and 9 + 1 = 10 is
    // not 12. Exactly 9 bytes also count as bare.
    const Case cases[] = {
        {"5-byte file", {1, 2, 3, 4, 5}, true, 0},
        {"9 bytes or fewer", {1, 5, 0, 0, 0, 0, 0, 0, 0}, false, 9},
        {"method above 1", {2, 1, 0, 0, 0, 1, 0, 0, 0, 'x', 'y'}, true, 0},
        {"stored size not matching", {1, 5, 0, 0, 0, 9, 0, 0, 0, 'x'}, true, 0},
        {"known length not matching", {0, 1, 0, 0, 0, 1, 0, 0, 0, 'x', 'y', 'z'}, false, 12},
    };
    for (const Case& c : cases) {
        MemoryStream source;
        source.write(c.bytes.data(), int32_t(c.bytes.size()));
        source.setPosition(0);
        MemoryStream s;
        EXPECT_EQ(s.readPacked(source, c.whole, c.length), int32_t(c.bytes.size())) << c.name;
        EXPECT_EQ(bytesOf(s), c.bytes) << c.name;
    }
}

TEST_F(PackedBlock, StoredAndConsecutiveBlocks)
{
    const std::vector<uint8_t> content = sample(300);
    MemoryStream source = block(0, 3, 3, {'a', 'b', 'c'});
    // block() leaves the position at 0, so without this move the second block would overwrite the
    // first.
    source.setPosition(source.size());
    MemoryStream first;
    first.write(content.data(), 300);
    ASSERT_GT(first.writePacked(source, true, 9), 0);
    source.setPosition(0);

    MemoryStream s;
    // A length of -1 means the header alone decides where the block ends. The first read takes 9 +
    // 3 = 12 bytes and leaves the source at the next header.
    EXPECT_EQ(s.readPacked(source, false, -1), 12);
    EXPECT_EQ(bytesOf(s), (std::vector<uint8_t>{'a', 'b', 'c'}));
    // The stream still holds "abc" here; the read must replace that content, not append to it.
    ASSERT_GT(s.readPacked(source, false, -1), 0);
    EXPECT_EQ(bytesOf(s), content);
    EXPECT_EQ(source.tell(), source.size());
}

TEST_F(PackedBlock, MalformedBlocksFail)
{
    const std::vector<uint8_t> content = sample(100);
    const std::vector<uint8_t> zipped = zlibBytes(content);
    const uint32_t zsize = uint32_t(zipped.size());
    struct Case { const char* name; MemoryStream source; int32_t length; };
    // With -1 there is no total to check the header against, so a bad one fails instead of falling
    // back to bare bytes. The bodies inflate to 100 bytes, which makes claims of 99 and 101 both
    // wrong. In the last case 9 + 191 = 200 agrees with the given length, but the source holds
    // just 12 bytes.
    Case cases[] = {
        {"unknown length, method above 1", block(2, 1, 1, {'x'}), -1},
        {"stored size beyond the data", block(1, 50, 100, {1, 2, 3}), -1},
        {"unpacked size above 256 MiB", block(1, zsize, 256u * 1024 * 1024 + 1, zipped), -1},
        {"inflates to less than unpacked", block(1, zsize, 101, zipped), -1},
        {"inflates to more than unpacked", block(1, zsize, 99, zipped), -1},
        {"not zlib data", block(1, 4, 4, {1, 2, 3, 4}), -1},
        {"known length beyond the data", block(0, 191, 191, {1, 2, 3}), 200},
    };
    for (Case& c : cases) {
        MemoryStream s;
        EXPECT_LT(s.readPacked(c.source, false, c.length), 0) << c.name;
        // A size claimed by the header must not survive as the size of the stream after a failure.
        EXPECT_LE(s.size(), c.source.size()) << c.name;
    }
}

TEST_F(PackedBlock, DecompressionFailureKeepsTheStoredBytes)
{
    // The header is consistent (9 + 4 = 13 bytes in total), so this is treated as a block and
    // fails in zlib, with no fallback to bare bytes.
    MemoryStream source = block(1, 4, 4, {1, 2, 3, 4});
    MemoryStream s;
    EXPECT_EQ(s.readPacked(source, true, 0), -1);
    EXPECT_EQ(bytesOf(s), (std::vector<uint8_t>{1, 2, 3, 4}));
    const auto text = messages();
    ASSERT_EQ(text.size(), 2u);
    // Matches the prefix alone, leaving the error code in the message open.
    EXPECT_EQ(text[0].rfind("Failed decompress memory stream (", 0), 0u);
    EXPECT_EQ(text[1], "Can't decompress memory stream data");
}

// Loads from a package read the entry whole and unpack it in memory; every kind of
// entry must come out as a block read of that length gives it.
TEST_F(PackedBlock, UnpackInMemoryMatchesAReadOfTheWholeBlock)
{
    const std::vector<uint8_t> content = sample(1000);
    const std::vector<uint8_t> zipped = zlibBytes(content);
    const uint32_t zsize = uint32_t(zipped.size());
    struct Case { const char* name; MemoryStream block; bool succeeds; };
    Case cases[] = {
        {"zlib block", block(1, zsize, 1000, zipped), true},
        {"inflates to more than unpacked", block(1, zsize, 999, zipped), false},
        {"stored block", block(0, 3, 3, {'a', 'b', 'c'}), true},
        {"9 bytes or fewer", block(1, 0, 0, {}), true},
        {"method above 1", block(2, 2, 2, {'x', 'y'}), true},
        {"stored size not matching", block(1, 5, 9, {'x'}), true},
        {"inflates to less than unpacked", block(1, zsize, 1001, zipped), false},
        {"unpacked size above 256 MiB", block(1, zsize, 256u * 1024 * 1024 + 1, zipped), false},
        {"not zlib data", block(1, 4, 4, {1, 2, 3, 4}), false},
    };
    // One stream unpacks every case twice in a row as well: it may keep its buffer, never
    // the content before.
    MemoryStream again;
    for (Case& c : cases) {
        // Copies from the start of the buffer whatever the position is, so the read below can
        // consume the block without affecting the input for unpack.
        const std::vector<uint8_t> bytes = bytesOf(c.block);
        const int32_t size = int32_t(bytes.size());
        MemoryStream read;
        const int32_t readResult = read.readPacked(c.block, false, size);
        MemoryStream unpacked;
        const int32_t result = unpacked.unpack(bytes.data(), size);
        EXPECT_EQ(result, readResult) << c.name;
        EXPECT_EQ(result >= 0, c.succeeds) << c.name;
        if (result >= 0) {
            EXPECT_EQ(bytesOf(unpacked), bytesOf(read)) << c.name;
            EXPECT_EQ(unpacked.tell(), 0) << c.name;
        } else {
            // Contents are compared on success only, because the two differ on failure: readPacked
            // may keep the stored bytes, while unpack leaves the stream empty.
            EXPECT_EQ(unpacked.size(), 0) << c.name;
        }
        for (int pass = 0; pass < 2; ++pass) {
            // Starting at the end of the old content exposes an unpack that would append or forget
            // to rewind.
            again.setPosition(again.size());
            EXPECT_EQ(again.unpack(bytes.data(), size), result) << c.name << " " << pass;
            EXPECT_EQ(bytesOf(again), bytesOf(unpacked)) << c.name << " " << pass;
            EXPECT_EQ(again.tell(), 0) << c.name << " " << pass;
        }
    }
    MemoryStream empty;
    // Null with length 0 is an empty success; null with a positive length is an error.
    EXPECT_EQ(empty.unpack(nullptr, 0), 0);
    EXPECT_EQ(empty.unpack(nullptr, 5), -1);
}

TEST_F(PackedBlock, FileEndingEarlyFails)
{
    test::TempFolder folder;
    const std::string path = folder.engine("short.bin");
    {
        // The header promises 16 bytes, which agrees with the 25 passed below, so the mismatch
        // shows up only when the body is read.
        const uint8_t bytes[12] = {0, 16, 0, 0, 0, 16, 0, 0, 0, 'a', 'b', 'c'};
        auto out = WinFileStream::openForWriting(path);
        out->write(bytes, 12);
    }
    auto in = WinFileStream::openForReading(path);
    MemoryStream s;
    EXPECT_LT(s.readPacked(*in, false, 25), 0); // the package says 25 bytes, the file holds 12
    EXPECT_EQ(s.size(), 0);
}

} // namespace
} // namespace qm

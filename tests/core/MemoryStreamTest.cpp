/*
 * Pins down the in-memory stream: how its capacity grows, what reads, writes and seeks return at
 * the edges, and who holds the buffer. The tests drive one shared position through setPosition,
 * seek and tell, then compare the size and bytes left behind. Streams that allocate for themselves
 * grow on demand, while those wrapped around a caller's array keep its length, and a const array
 * refuses writes.
 */
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qm {
namespace {

std::vector<uint8_t> contentOf(const MemoryStream& s)
{
    return std::vector<uint8_t>(s.data(), s.data() + const_cast<MemoryStream&>(s).size());
}

TEST(MemoryStream, GrowsInWholeSteps)
{
    struct Case { bool doubles; int32_t length; int32_t capacity; };
    // Plain capacity is the length rounded up to a multiple of 4096, so 4097 gives 8192. With the
    // flag set that result is doubled, giving 16384; a step of 8192 alone would have given 8192.
    for (const Case c : {Case{false, 1, 4096}, Case{false, 4097, 8192}, Case{true, 1, 8192}, Case{true, 4097, 16384}}) {
        MemoryStream s(c.doubles);
        std::vector<uint8_t> bytes(size_t(c.length), 7);
        EXPECT_EQ(s.write(bytes.data(), c.length), c.length);
        EXPECT_EQ(s.capacity(), c.capacity) << c.doubles << " " << c.length;
    }
}

TEST(MemoryStream, ReadsMinusOneAtTheEnd)
{
    MemoryStream s;
    char buffer[10];
    EXPECT_EQ(s.read(buffer, 1), -1); // empty
    s.write("abcdefghij", 10);
    // Three of the ten bytes remain from position 7, so a longer request is shortened to 3. The -1
    // comes from the next read, which finds nothing left.
    s.setPosition(7);
    EXPECT_EQ(s.read(buffer, 10), 3);
    EXPECT_EQ(s.read(buffer, 1), -1);
    s.setPosition(20);
    EXPECT_EQ(s.read(buffer, 1), -1);
    s.setPosition(0);
    // A null destination is refused even though data is available, while asking for zero bytes is
    // a success with nothing read.
    EXPECT_EQ(s.read(nullptr, 1), -1);
    EXPECT_EQ(s.read(buffer, 0), 0);
}

TEST(MemoryStream, SeekOrigins)
{
    MemoryStream s;
    s.write("0123456789", 10);
    struct Case { int32_t offset; int32_t origin; int32_t from; int32_t expected; };
    const Case cases[] = {
        {4, DataStream::Begin, 9, 4},
        {-2, DataStream::Current, 5, 3},
        {4, DataStream::End, 0, 6}, // end-relative offsets count backwards
        {4, 7, 5, 5},               // unknown origin: nothing happens
    };
    for (const Case& c : cases) {
        s.setPosition(c.from);
        // The result is 0 even for the unknown origin, so a caller can't detect that case from it;
        // the position has to be checked.
        EXPECT_EQ(s.seek(c.offset, c.origin), 0);
        EXPECT_EQ(s.tell(), c.expected) << c.offset << " " << c.origin;
    }
    // The window is given as start 2 and length 5. One back from its end is 7 - 1 = 6, and one
    // past its start is 2 + 1 = 3.
    s.seekInRange(1, DataStream::End, 2, 5); // window 2..7
    EXPECT_EQ(s.tell(), 6);
    s.seekInRange(1, DataStream::Begin, 2, 5);
    EXPECT_EQ(s.tell(), 3);
}

TEST(MemoryStream, WritesInsideAndPastTheEnd)
{
    MemoryStream s;
    s.write("0123456789", 10);
    s.setPosition(2);
    EXPECT_EQ(s.write("ab", 2), 2);
    EXPECT_EQ(s.size(), 10);
    // Writing three bytes at 9 replaces the last byte and adds two, so the size becomes 12 and not
    // 13.
    s.setPosition(9);
    s.write("xyz", 3);
    EXPECT_EQ(s.size(), 12);
    s.setPosition(-1); // refused
    EXPECT_EQ(s.tell(), 12);
    s.setPosition(5000); // past the end: the gap is zeroed, the stream grows
    ASSERT_EQ(s.write("!", 1), 1);
    EXPECT_EQ(s.size(), 5001);
    EXPECT_EQ(s.capacity(), 8192);
    const std::vector<uint8_t> content = contentOf(s);
    EXPECT_EQ(std::memcmp(content.data(), "01ab45678xyz", 12), 0);
    EXPECT_EQ(std::vector<uint8_t>(content.begin() + 12, content.begin() + 5000), std::vector<uint8_t>(4988, 0));
    EXPECT_EQ(content[5000], '!');
}

TEST(MemoryStream, RefusesGrowthBeyond32Bits)
{
    MemoryStream s;
    s.write("abc", 3);
    // 0x7ffffff0 + 18 is 0x80000002, just past the largest int32_t. The write must be turned down
    // before the gap is filled, which the unchanged size of 3 shows.
    s.setPosition(0x7ffffff0);
    EXPECT_EQ(s.write("0123456789abcdefgh", 18), -1);
    EXPECT_EQ(s.size(), 3);
}

TEST(MemoryStream, WriteAtAndReadAtKeepThePosition)
{
    MemoryStream s;
    s.write("0123456789", 10);
    s.setPosition(3);
    // Two bytes are transferred, yet both calls return 3: the result matches the position that was
    // kept, not a byte count.
    EXPECT_EQ(s.writeAt(8, "AB", 2), 3);
    EXPECT_EQ(s.tell(), 3);
    char two[2];
    EXPECT_EQ(s.readAt(8, two, 2), 3);
    EXPECT_EQ(std::memcmp(two, "AB", 2), 0);
    EXPECT_EQ(s.tell(), 3);
}

TEST(MemoryStream, ForeignBuffers)
{
    uint8_t bytes[4] = {1, 2, 3, 4};
    MemoryStream wrapped(static_cast<void*>(bytes), 4);
    wrapped.setPosition(2);
    EXPECT_EQ(wrapped.write("xyz", 3), 2); // cut at the end: a foreign buffer never grows
    EXPECT_EQ(bytes[3], 'y');
    EXPECT_EQ(wrapped.size(), 4);
    EXPECT_FALSE(wrapped.ownsBuffer());

    // Writes past the end change nothing, not even the size a later read trusts.
    wrapped.setPosition(40);
    // Beyond the end of a writable foreign buffer the result is 0, unlike the -1 that a read-only
    // buffer gives below.
    EXPECT_EQ(wrapped.write("z", 1), 0);
    wrapped.writeAt(100, "z", 1);
    EXPECT_EQ(wrapped.size(), 4);
    uint8_t back[8];
    wrapped.setPosition(2);
    EXPECT_EQ(wrapped.read(back, 8), 2);

    const uint8_t fixed[2] = {9, 9};
    MemoryStream readOnly(static_cast<const void*>(fixed), 2);
    EXPECT_EQ(readOnly.write("a", 1), -1);
    EXPECT_EQ(fixed[0], 9);
    uint8_t out[2];
    EXPECT_EQ(readOnly.read(out, 2), 2);
}

TEST(MemoryStream, ReleaseAndFreeBufferEmptyTheStream)
{
    MemoryStream s;
    s.write("abc", 3);
    // Freeing also resets size and position, and the stream stays usable: the next write allocates
    // again.
    s.freeBuffer();
    EXPECT_EQ(s.data(), nullptr);
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.tell(), 0);
    char c;
    EXPECT_EQ(s.read(&c, 1), -1);
    EXPECT_EQ(s.write("d", 1), 1);
    s.release();
    EXPECT_EQ(s.capacity(), 0);
}

TEST(MemoryStream, MovesItsBuffer)
{
    MemoryStream a;
    a.write("abc", 3);
    // The source must give up its pointer and size, otherwise two streams would hold the same
    // buffer.
    MemoryStream b(std::move(a));
    EXPECT_EQ(b.size(), 3);
    EXPECT_EQ(a.size(), 0);
    EXPECT_EQ(a.data(), nullptr);
}

} // namespace
} // namespace qm

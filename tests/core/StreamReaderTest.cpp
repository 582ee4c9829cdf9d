/*
 * Tests the little-endian field writer and reader on top of memory streams. Both are chained over
 * a stream's current position and remember failure: once a field does not fit or is invalid, later
 * calls do no useful work and the caller can check once at the end. Round trips fix the byte
 * layout, and the other cases feed short, oversized or non-finite data to see where a failure is
 * reported and what value is returned.
 */
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace qm {
namespace {

TEST(StreamReader, RoundTripsLittleEndianFields)
{
    MemoryStream s;
    StreamWriter w(s);
    w.u8(0xab).u16(0x1234).u32(0xdeadbeef).i32(-5).u64(0x0102030405060708ull).f32(1.5f).boolean(true);
    w.fixedString("name", 8).lengthPrefixedString("text");
    // The fixed string takes its full width of 8 whatever the text, and the length-prefixed one
    // takes 4 for the length plus 4 characters.
    EXPECT_EQ(w.result(), 1 + 2 + 4 + 4 + 8 + 4 + 1 + 8 + 8);
    // Skips the single u8, then expects the low byte first: 0x1234 is stored as 34 12.
    EXPECT_EQ(std::memcmp(s.data() + 1, "\x34\x12\xef\xbe\xad\xde", 6), 0);

    s.setPosition(0);
    StreamReader r(s);
    EXPECT_EQ(r.u8(), 0xab);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0xdeadbeefu);
    EXPECT_EQ(r.i32(), -5);
    EXPECT_EQ(r.u64(), 0x0102030405060708ull);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_TRUE(r.boolean());
    EXPECT_EQ(r.fixedString(8), "name");
    EXPECT_EQ(r.lengthPrefixedString(), "text");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0);
}

TEST(StreamReader, ANonFiniteFloatFailsTheReaderAtItsField)
{
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (const float bad : values) {
        MemoryStream s;
        StreamWriter(s).f32(2.0f).f32(bad).f32(3.0f);
        s.setPosition(0);
        StreamReader r(s);
        EXPECT_EQ(r.f32(), 2.0f);
        EXPECT_EQ(r.f32(), 0.0f);
        EXPECT_TRUE(r.failed());
        // The offset is where the bad field starts, after the four bytes of 2.0f, not where the
        // reader stopped.
        EXPECT_EQ(r.failureOffset(), 4);

        s.setPosition(4);
        StreamReader unchecked(s);
        const float v = unchecked.f32Unchecked();
        // NaN never equals itself, so it needs its own test.
        EXPECT_TRUE(std::isnan(bad) ? std::isnan(v) : v == bad);
        EXPECT_TRUE(unchecked.ok());
    }
}

TEST(StreamReader, FailureIsStickyAndGivesZeros)
{
    const uint8_t bytes[] = {1, 2, 3};
    MemoryStream s(bytes, 3);
    StreamReader r(s);
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u32(), 0u); // one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failureOffset(), 2);
    // The byte 3 is still unread, but a failed reader returns 0 instead of going on.
    EXPECT_EQ(r.u8(), 0);
}

TEST(StreamReader, CountsAreCheckedBeforeAllocating)
{
    struct Case { uint32_t count; uint64_t elementSize; uint32_t limit; bool fits; };
    const Case cases[] = {
        {2, 4, 0xffffffffu, true},
        {3, 4, 0xffffffffu, false},        // 12 bytes wanted, 8 left
        {0xffffffffu, 0x100000000ull, 0xffffffffu, false}, // no overflow in the product
        {2, 4, 1, false},                  // above the caller's limit
        {0, 4, 0, true},
    };
    for (const Case& c : cases) {
        MemoryStream s;
        // Eight bytes follow the count, so two elements of 4 fit exactly and three do not.
        StreamWriter(s).u32(c.count).zeros(8);
        s.setPosition(0);
        StreamReader r(s);
        const uint32_t n = r.count(c.elementSize, c.limit);
        EXPECT_EQ(r.ok(), c.fits) << c.count;
        EXPECT_EQ(n, c.fits ? c.count : 0u) << c.count;
    }
    MemoryStream s;
    // The prefix claims 100 characters with three present; the result is an empty string and not a
    // shortened one.
    StreamWriter(s).u32(100).bytes("abc", 3);
    s.setPosition(0);
    StreamReader r(s);
    EXPECT_EQ(r.lengthPrefixedString(), "");
    EXPECT_FALSE(r.ok());
}

TEST(StreamReader, ShortLengthTextsHaveAMaximum)
{
    MemoryStream s;
    StreamWriter w(s);
    w.shortLengthString("save one", 16).shortLengthString("", 16);
    ASSERT_TRUE(w.ok());
    // Two-byte lengths: 2 + 8 for the first text and 2 for the empty one, which still stores its
    // length.
    EXPECT_EQ(s.size(), 2 + 8 + 2);
    EXPECT_EQ(s.data()[0], 8);
    EXPECT_EQ(s.data()[1], 0);
    StreamWriter(s).shortLengthString("x", 0); // longer than allowed: refused
    // A refused text leaves no trace, not even its length, so the stream stays at 12 bytes.
    EXPECT_EQ(s.size(), 12);
    EXPECT_FALSE(StreamWriter(s).shortLengthString("x", 0).ok());

    s.setPosition(0);
    StreamReader r(s);
    EXPECT_EQ(r.shortLengthString(16), "save one");
    EXPECT_EQ(r.shortLengthString(16), "");
    EXPECT_TRUE(r.ok());

    struct Case { uint16_t length; uint16_t max; };
    // The first length fits the 8 bytes present but exceeds its maximum of 4; the second is
    // allowed by its maximum of 100 but asks for 40.
    for (const Case c : {Case{5, 4}, Case{40, 100}}) { // over the maximum; more than remains
        MemoryStream bad;
        StreamWriter(bad).u16(c.length).bytes("abcdefgh", 8);
        bad.setPosition(0);
        StreamReader badReader(bad);
        EXPECT_EQ(badReader.shortLengthString(c.max), "") << c.length;
        EXPECT_FALSE(badReader.ok()) << c.length;
        EXPECT_EQ(bad.tell(), 2) << "nothing past the length is read";
    }
}

TEST(StreamWriter, FixedStringsAndFailures)
{
    MemoryStream s;
    StreamWriter w(s);
    // A width of 4 keeps three characters and a closing zero, while a width of 0 writes nothing,
    // so the total is 4.
    w.fixedString("abcdef", 4).fixedString("x", 0);
    EXPECT_EQ(w.result(), 4);
    EXPECT_EQ(std::memcmp(s.data(), "abc\0", 4), 0);

    uint8_t room[3];
    MemoryStream fixed(static_cast<void*>(room), 3);
    StreamWriter f(fixed);
    f.u32(7);
    EXPECT_FALSE(f.ok()); // only 3 of 4 bytes fit
    f.u8(1);
    // After a failure the result is -1 rather than the bytes written so far.
    EXPECT_EQ(f.result(), -1);
}

} // namespace
} // namespace qm

/*
 * Checks the stored form of a texture handle: a presence byte, three 32-bit words for the type and
 * the two address modes, a flag byte, a 32-bit name length, and the name with its closing zero.
 * Words are stored low byte first. The tests build these bytes by hand with storedHandle, so
 * reading and writing are each held to the layout and not merely to one another. Note that read
 * takes the presence byte itself, while writeRecord leaves it to the caller.
 */
#include "render/texture/TextureHandle.h"

#include "core/stream/MemoryStream.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qm {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Copies the whole stream, whatever its current position.
std::vector<uint8_t> bytesOf(MemoryStream& s)
{
    return std::vector<uint8_t>(s.data(), s.data() + s.size());
}

// The stored form from its table of offsets, field by field.
std::vector<uint8_t> storedHandle(uint32_t type, uint32_t u, uint32_t v, uint8_t flag, uint32_t length,
                                  const std::string& name)
{
    std::vector<uint8_t> out{1};
    for (uint32_t word : {type, u, v}) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(word >> (8 * i)));
    }
    out.push_back(flag);
    // The length is given apart from the name, so that a test can store one that does not fit the
    // name.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(length >> (8 * i)));
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

TEST(TextureHandleRecord, GoldenFixtureReadsEveryField)
{
    // A size of 5 takes in the closing zero of the literal. The record is then 1 + 12 + 1 + 4 + 5
    // = 23 bytes long.
    const std::vector<uint8_t> bytes = storedHandle(1, 3, 1, 7, 5, std::string("Wall", 5));
    MemoryStream stream(bytes.data(), int32_t(bytes.size()));
    TextureHandle h;
    ASSERT_EQ(h.read(stream), 23);
    EXPECT_TRUE(h.used());
    EXPECT_EQ(h.type(), 1u);
    EXPECT_EQ(h.addressU(), 3);
    EXPECT_EQ(h.addressV(), 1);
    EXPECT_EQ(h.flag(), 7);
    EXPECT_STREQ(h.name(), "Wall"); // taken as stored, not lower-cased
    EXPECT_STREQ(h.fileName(), "Wall");
    EXPECT_EQ(stream.tell(), 23);
}

TEST(TextureHandleRecord, WriteRecordIsTheStoredFormAfterThePresenceByte)
{
    TextureHandle h;
    h.init("Stone_Wall", 0, 3, 1, 2);
    EXPECT_STREQ(h.name(), "stone_wall");
    MemoryStream out;
    // Three words, the flag and the length make 12 + 1 + 4 = 17 bytes; ten letters and the closing
    // zero make 11.
    EXPECT_EQ(h.writeRecord(out), 17 + 11);
    std::vector<uint8_t> expected = storedHandle(0, 3, 1, 2, 11, std::string("stone_wall", 11));
    // Drops the presence byte, which writeRecord does not write.
    expected.erase(expected.begin());
    EXPECT_EQ(bytesOf(out), expected);
}

TEST(TextureHandleRecord, RoundTripThroughPresenceByteAndRecord)
{
    TextureHandle h;
    h.init("fire", 1, 5, 4, 9);
    MemoryStream out;
    // The presence byte has to be written by hand here, or read would take the first byte of the
    // type for it.
    out.write("\x01", 1);
    h.writeRecord(out);
    out.setPosition(0);
    TextureHandle back;
    EXPECT_EQ(back.read(out), out.size());
    EXPECT_STREQ(back.name(), "fire");
    EXPECT_EQ(back.type(), 1u);
    EXPECT_EQ(back.addressU(), 5);
    EXPECT_EQ(back.addressV(), 4);
    EXPECT_EQ(back.flag(), 9);
}

TEST(TextureHandleRecord, PresenceZeroIsOneByteAndAnEmptyHandle)
{
    const uint8_t bytes[] = {0, 0xAA, 0xBB};
    MemoryStream stream(bytes, 3);
    TextureHandle h;
    // Only the presence byte is consumed, which leaves the two bytes after it for the next reader.
    EXPECT_EQ(h.read(stream), 1);
    EXPECT_FALSE(h.used());
    EXPECT_EQ(stream.tell(), 1);
    EXPECT_TRUE(h.allocate(1, 0, 0, false)); // an empty handle is ignored
}

TEST(TextureHandleRecord, RefusedRecords)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t result;
        const char* message;
    };
    // Types beyond the known ones and lengths outside 1 to 128 count as a broken format. A name
    // made of the closing zero alone has a result and a message of its own.
    const std::vector<Case> cases = {
        {"type 3", storedHandle(3, 0, 0, 0, 2, std::string("a", 2)), -1, "Texture handler format broken"},
        {"NUL alone", storedHandle(0, 0, 0, 0, 1, std::string(1, '\0')), -777, " Found empty texture handler!!!"},
        {"length 0", storedHandle(0, 0, 0, 0, 0, ""), -1, "Texture handler format broken"},
        {"length 129", storedHandle(0, 0, 0, 0, 129, std::string(129, 'x')), -1, "Texture handler format broken"},
        {"huge length", storedHandle(0, 0, 0, 0, 0xFFFFFFFFu, "abc"), -1, "Texture handler format broken"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the check below sees exactly one message and none
        // from earlier cases.
        test::LogCapture log;
        MemoryStream stream(c.bytes.data(), int32_t(c.bytes.size()));
        TextureHandle h;
        EXPECT_EQ(h.read(stream), c.result) << c.what;
        EXPECT_THAT(log.texts(), ElementsAre(c.message)) << c.what;
    }
}

TEST(TextureHandleRecord, TruncatedRecordsGiveTheStreamFailure)
{
    const std::vector<uint8_t> full = storedHandle(0, 1, 1, 0, 6, std::string("stone", 6));
    // The full record has 24 bytes, so the cuts run from the presence byte alone up to one byte
    // short of the end.
    for (size_t cut = 1; cut < full.size(); ++cut) {
        MemoryStream stream(full.data(), int32_t(cut));
        TextureHandle h;
        EXPECT_LT(h.read(stream), 0) << cut;
    }
}

TEST(TextureHandleRecord, NameOfFullFieldAlwaysEndsWithZero)
{
    // 128 bytes without a zero: the last is dropped so the name stays terminated.
    const std::vector<uint8_t> bytes = storedHandle(0, 0, 0, 0, 128, std::string(128, 'n'));
    MemoryStream stream(bytes.data(), int32_t(bytes.size()));
    TextureHandle h;
    // All 128 name bytes are consumed and counted although only 127 are kept, so the stream stands
    // at the end of the record.
    EXPECT_EQ(h.read(stream), 18 + 128);
    EXPECT_EQ(std::strlen(h.name()), 127u);
    EXPECT_EQ(std::strlen(h.fileName()), 127u);
}

TEST(TextureHandleRecord, InitCutsLongNamesAndClearKeepsAddressModes)
{
    TextureHandle h;
    // The name is both cut to 127 characters and lower-cased.
    h.init(std::string(300, 'A').c_str(), 0, 3, 2, 1);
    EXPECT_EQ(std::string(h.name()), std::string(127, 'a'));
    h.clear();
    EXPECT_FALSE(h.used());
    EXPECT_STREQ(h.name(), "");
    // Only the name is emptied: the address modes given to init outlive clear.
    EXPECT_EQ(h.addressU(), 3);
    EXPECT_EQ(h.addressV(), 2);
}

TEST(TextureHandleRecord, ReleasingAnUnallocatedHandleDoesNothing)
{
    test::LogCapture log;
    TextureHandle h;
    h.init("wall", 0, 1, 1, 0);
    h.release(true);
    EXPECT_TRUE(log.texts().empty());
}

} // namespace
} // namespace qm

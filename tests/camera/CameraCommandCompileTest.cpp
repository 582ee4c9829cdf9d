/*
 * Turns camera command text into CameraCommand records and checks the fields, the error reports
 * and the stream form. Text goes through compile, which appends its shots to the list, and write
 * and read then carry that list as a magic, a count and fixed 720-byte records. Errors are
 * observed through LogCapture, so a capture has to exist before the compile whose messages it
 * checks. The layout tests patch single bytes of a written stream, which ties them to the exact
 * record offsets.
 */
#include "camera/CameraCommandList.h"
#include "core/stream/MemoryStream.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::LogCapture;

// Slightly below pi/180 (0.0174533). The angles are compared with EXPECT_EQ, so a more precise
// factor here would make those checks fail.
constexpr float kDegrees = 0.017452778f;

// Returns a copy, since the list dies with the call. A failed compile gives a default command, so
// the test reports the text and goes on instead of calling front() on an empty list.
CameraCommand compiled(const char* text)
{
    CameraCommandList list;
    EXPECT_TRUE(list.compile(text)) << text;
    return list.empty() ? CameraCommand{} : list.commands().front();
}

// memcpy reads the float without needing the byte address to be aligned.
float f32At(const uint8_t* bytes, int32_t offset)
{
    float v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
}

TEST(CameraCommandCompileTest, ShotsTakeTheirTimingNameAndModifiers)
{
    LogCapture log;
    CameraCommandList list;
    ASSERT_TRUE(list.compile("1.5 [2 hall_cam *hero r 30,10 z 50] b [.!x]  \r\n "));
    ASSERT_EQ(list.count(), 2u);
    const CameraCommand& first = list.commands()[0];
    // The bits add up to 86, the value the layout test finds in the record's first byte for the
    // same shot.
    EXPECT_EQ(first.flags, 2 | 4 | 16 | 64);
    EXPECT_EQ(first.timed, 1);
    EXPECT_STREQ(first.name, "hall_cam");
    EXPECT_EQ(first.hold, 2.0f);
    EXPECT_EQ(first.blend, 1.5f);
    EXPECT_EQ(first.coefficient, 1.0f);
    EXPECT_STREQ(first.target.object, "hero");
    // No bone follows "*hero", so the default one is filled in.
    EXPECT_STREQ(first.target.bone, "bip01 head");
    EXPECT_EQ(first.yaw, 30.0f * kDegrees);
    EXPECT_EQ(first.pitch, 10.0f * kDegrees);
    // Zoom is given in percent: 50 becomes 0.5.
    EXPECT_FLOAT_EQ(first.zoom, 0.5f);
    // "b" alone: a cut without blend; "." then "!" keeps the "!" in the name.
    const CameraCommand& second = list.commands()[1];
    EXPECT_EQ(second.cut, 1u);
    EXPECT_EQ(second.blend, 0.0f);
    EXPECT_EQ(second.flags, 0);
    EXPECT_STREQ(second.name, "!x");
    EXPECT_TRUE(log.texts().empty());

    // In this order both marks are taken off the name, unlike ".!" above.
    const CameraCommand both = compiled("[!.x]");
    EXPECT_EQ(both.flags, CameraCommand::kPlayerCameras);
    EXPECT_STREQ(both.name, "x");
    EXPECT_EQ(compiled("[cam]").timed, 0);
    EXPECT_EQ(compiled("2:3 [cam]").coefficient, 3.0f);
}

TEST(CameraCommandCompileTest, LinksEffectsAndNumbersFollowTheirRules)
{
    LogCapture log;
    const CameraCommand raised = compiled("[c *hero:150]");
    // Digits after the colon are hundredths of a unit, 150 giving 1.5, and they suppress the
    // default bone.
    EXPECT_FLOAT_EQ(raised.target.value, 1.5f);
    EXPECT_STREQ(raised.target.bone, "");
    const CameraCommand bone = compiled("[c *hero:head]");
    EXPECT_STREQ(bone.target.bone, "head");
    EXPECT_FLOAT_EQ(bone.target.value, 1e-10f);
    const CameraCommand ahead = compiled("[c @300]");
    EXPECT_EQ(ahead.flags & CameraCommand::kCentre, CameraCommand::kCentre);
    // A bare number after "@" names no object; 300 becomes a distance of 3.
    EXPECT_STREQ(ahead.centre.object, "");
    EXPECT_FLOAT_EQ(ahead.centre.value, 3.0f);
    EXPECT_STREQ(compiled("[c @lamp]").centre.bone, "bip01 head");
    // The second shake of an axis wins; the default amplitude is 20 degrees.
    const CameraCommand shaken = compiled("[c $x 5,2 $x 7,3 $z]");
    EXPECT_EQ(shaken.shakeAxes, CameraCommand::kShakeX | CameraCommand::kShakeZ);
    EXPECT_EQ(shaken.shake[0].amplitude, 7.0f * kDegrees);
    EXPECT_EQ(shaken.shake[0].second, 3.0f);
    EXPECT_EQ(shaken.shake[2].amplitude, 20.0f * kDegrees);
    EXPECT_EQ(shaken.shake[2].second, 1.0f);
    // A number with two dots still compiles. The result does not come from its digits, as the text
    // has no 4 or 5.
    EXPECT_FLOAT_EQ(compiled("[c t 1.2.3]").twist, -12345.0f * kDegrees);
    // A number left out before the comma, or after "t", counts as 0.
    const CameraCommand pan = compiled("[c p ,50 t]");
    EXPECT_EQ(pan.panX, 0.0f);
    EXPECT_FLOAT_EQ(pan.panY, 0.5f);
    EXPECT_EQ(pan.twist, 0.0f);
    // A minus sign starts a number only when a digit follows; otherwise it belongs to the name.
    EXPECT_EQ(compiled("[-1 c]").hold, -1.0f);
    EXPECT_STREQ(compiled("[-c]").name, "-c");
}

// Each syntax error logs the message, the text and a caret line; errors inside the brackets
// add a second report with the caret at the end.
TEST(CameraCommandCompileTest, SyntaxErrorsAreReportedWithACaret)
{
    struct Case {
        const char* text;
        const char* message;
        // Zero-based column of the caret: in "[c *a *b]" the second "*" is at 6.
        size_t caret;
        bool inside;
    };
    const Case cases[] = {
        {"[cam", "Unexpected EOL : Await for text end", 3, true},
        {"[cam ", "Unexpected EOL", 4, true},
        {"1.5", "Unexpected EOL: Await for float end", 2, false},
        {"x [cam]", "Await for '[' symbol", 0, false},
        {"[c *a *b]", "Camera target already defined", 6, true},
        {"[c @1 @2]", "Camera rotation center already defined", 6, true},
        {"[c r 1 r]", "Camera rotation already defined", 7, true},
        {"[c t 1 t 2]", "Camera twist already defined", 7, true},
        {"[c z 1 z 2]", "Camera zoom  already defined", 7, true},
        {"[c p 1 p]", "Camera pan already defined", 7, true},
        {"[c $w]", "Unknown effect type", 4, true},
        {"[c #]", "Unexpected symbol", 3, true},
        {"[c ~]", "Unexpected symbol", 3, true},
        {"[c c]", "Unexpected symbol", 3, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        CameraCommandList list;
        ASSERT_TRUE(list.compile("[kept]"));
        EXPECT_FALSE(list.compile(c.text)) << c.text;
        // Shots compiled before stay.
        EXPECT_EQ(list.count(), 1u) << c.text;
        // The whole log is compared, so extra lines or another order fail too.
        std::vector<std::string> expected = {c.message, c.text, std::string(c.caret, ' ') + "^"};
        if (c.inside) {
            const size_t end = std::strlen(c.text) - 1;
            expected.insert(expected.end(), {"Expected end of camera position word '['", c.text,
                                             std::string(end, ' ') + "^"});
        }
        EXPECT_EQ(log.texts(), expected) << c.text;
    }
    LogCapture log;
    CameraCommandList list;
    EXPECT_FALSE(list.compile(""));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Expected commands for camera. Found empty string"}));
}

// The 720-byte record as the table places it, in the list form after magic and count.
TEST(CameraCommandCompileTest, ListStreamFormHasTheRecordLayout)
{
    CameraCommandList list;
    ASSERT_TRUE(list.compile("1.5 [2 hall_cam *hero r 30,10 z 50]"));
    MemoryStream stream;
    // Four bytes of magic, four of count and one record.
    ASSERT_EQ(list.write(stream), 8 + 720);
    const uint8_t* b = stream.data();
    uint32_t magic;
    uint32_t count;
    std::memcpy(&magic, b, 4);
    std::memcpy(&count, b + 4, 4);
    EXPECT_EQ(magic, 0xa07b1f0fu);
    EXPECT_EQ(count, 1u);
    const uint8_t* r = b + 8;
    EXPECT_EQ(r[0], 86);
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[2] | r[3], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 4), "hall_cam");
    EXPECT_EQ(f32At(r, 132), 2.0f);
    EXPECT_EQ(f32At(r, 164), 1.5f);
    EXPECT_EQ(f32At(r, 168), 1.0f);
    // Names take 128 bytes each: the object at 176, the bone at 304, then the link's value at 432.
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 176), "hero");
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 304), "bip01 head");
    EXPECT_EQ(f32At(r, 696), 30.0f * kDegrees);
    EXPECT_EQ(f32At(r, 700), 10.0f * kDegrees);
    EXPECT_FLOAT_EQ(f32At(r, 708), 0.5f);

    // Back again, with every 128-byte name cut at its last byte.
    std::vector<uint8_t> copy(b, b + stream.size());
    // Overwrites the terminator as well, so reading has to put one back in the last byte, leaving
    // 127 characters.
    std::memset(copy.data() + 8 + 4, 'n', 128);
    MemoryStream in(copy.data(), int32_t(copy.size()));
    CameraCommandList read;
    ASSERT_EQ(read.read(in), 728);
    ASSERT_EQ(read.count(), 1u);
    EXPECT_EQ(std::strlen(read.commands()[0].name), 127u);
    EXPECT_STREQ(read.commands()[0].target.bone, "bip01 head");
    EXPECT_EQ(read.commands()[0].yaw, 30.0f * kDegrees);
}

// Each float of the record in turn (hold, the shakes, blend, coefficient, the links' values,
// the angles, zoom and pan) not finite or beyond ±1e6 refuses the list.
TEST(CameraCommandCompileTest, ReadingRefusesAFloatNotFiniteOrOutOfBounds)
{
    CameraCommandList list;
    ASSERT_TRUE(list.compile("1.5 [2 hall_cam *hero r 30,10 z 50]"));
    MemoryStream stream;
    ASSERT_EQ(list.write(stream), 8 + 720);
    // The second link follows the first after 260 bytes, which moves its value from 432 to 692.
    const int32_t offsets[] = {132, 140, 144, 148, 152, 156, 160, 164, 168, 432, 692, 696, 700, 704, 708, 712, 716};
    for (const int32_t at : offsets) {
        for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  1.0e30f, -2.0e6f, -1.0e6f}) {
            // A fresh copy each round keeps the patched float the only bad one.
            std::vector<uint8_t> copy(stream.data(), stream.data() + stream.size());
            std::memcpy(copy.data() + 8 + at, &value, 4);
            MemoryStream in(copy.data(), int32_t(copy.size()));
            CameraCommandList read;
            // The bound itself is accepted, so -1e6 reads all 728 bytes. NaN equals nothing and
            // falls to the -1 side.
            EXPECT_EQ(read.read(in), value == -1.0e6f ? 728 : -1) << at << " " << value;
        }
    }
}

TEST(CameraCommandCompileTest, ReadingRefusesWrongMagicAndShortCounts)
{
    CameraCommandList list;
    ASSERT_TRUE(list.compile("[a] [b]"));
    const uint8_t wrong[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    MemoryStream bad(wrong, 8);
    EXPECT_EQ(list.read(bad), -1);
    // A wrong magic is noticed before the list is touched, so both shots stay.
    EXPECT_EQ(list.count(), 2u);
    // A count beyond the bytes left is refused before anything is allocated.
    const uint8_t huge[8] = {0x0f, 0x1f, 0x7b, 0xa0, 0xff, 0xff, 0xff, 0x0f};
    // The magic is right here, but the count claims 0x0fffffff records with no bytes following.
    MemoryStream lying(huge, 8);
    EXPECT_EQ(list.read(lying), -1);
    // Past the magic check the old shots are gone even though the read fails.
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace qm

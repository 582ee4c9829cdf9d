/*
 * Checks the fixed tables that input code depends on: where each device object sits in a data
 * format, how large each format is, and how keys map to scan codes and from HID usages. Each test
 * walks its table with EXPECT checks, so one wrong entry is reported and the rest are still tried.
 * Expected offsets, sizes and key numbers are literals, so an accidental change to a constant
 * shows up here.
 */
#include "platform/input/DataFormat.h"
#include "platform/input/ScanCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace qm::input {
namespace {

struct OffsetCase {
    DataFormat format;
    ObjectId object;
    // Empty when the format has no place for the object. Zero cannot stand for that, because 0 is
    // a real offset, such as that of the mouse X axis.
    std::optional<std::uint32_t> offset;
};

// The engine's key tables name data by these offsets.
TEST(DataFormat, StandardOffsets)
{
    // Axes and hats take four bytes and buttons one. Mouse button 3 is therefore at 12 + 3 = 15,
    // and joystick button 31 at 48 + 31 = 79.
    const OffsetCase cases[] = {
        {DataFormat::Mouse, {ObjectType::XAxis, 0}, 0},
        {DataFormat::Mouse, {ObjectType::YAxis, 0}, 4},
        {DataFormat::Mouse, {ObjectType::ZAxis, 0}, 8},
        {DataFormat::Mouse, {ObjectType::Button, 0}, 12},
        {DataFormat::Mouse, {ObjectType::Button, 3}, 15},
        {DataFormat::Mouse, {ObjectType::Button, 4}, std::nullopt}, // four buttons only
        {DataFormat::Mouse, {ObjectType::RxAxis, 0}, std::nullopt},
        {DataFormat::Mouse, {ObjectType::Key, 30}, std::nullopt},
        {DataFormat::Keyboard, {ObjectType::Key, scan::A}, 30},
        {DataFormat::Keyboard, {ObjectType::Key, scan::KeypadDivide}, 181},
        {DataFormat::Keyboard, {ObjectType::Button, 0}, std::nullopt},
        {DataFormat::Joystick, {ObjectType::XAxis, 0}, 0},
        {DataFormat::Joystick, {ObjectType::YAxis, 0}, 4},
        {DataFormat::Joystick, {ObjectType::RzAxis, 0}, 20},
        {DataFormat::Joystick, {ObjectType::Slider, 0}, 24},
        {DataFormat::Joystick, {ObjectType::Slider, 1}, 28},
        {DataFormat::Joystick, {ObjectType::Slider, 2}, std::nullopt},
        {DataFormat::Joystick, {ObjectType::Pov, 3}, 44},
        {DataFormat::Joystick, {ObjectType::Button, 0}, 48},
        {DataFormat::Joystick, {ObjectType::Button, 31}, 79},
        {DataFormat::Joystick, {ObjectType::Button, 32}, std::nullopt},
        {DataFormat::None, {ObjectType::XAxis, 0}, std::nullopt},
    };
    for (const OffsetCase& c : cases)
        EXPECT_EQ(offsetOf(c.format, c.object), c.offset)
            << int(c.format) << " " << int(c.object.type) << " " << c.object.index;
    // Each size ends right after the last object: 12 + 4 buttons = 16 for the mouse, 48 + 32
    // buttons = 80 for the joystick.
    EXPECT_EQ(dataSize(DataFormat::Mouse), 16u);
    EXPECT_EQ(dataSize(DataFormat::Keyboard), 256u);
    EXPECT_EQ(dataSize(DataFormat::Joystick), 80u);
    EXPECT_EQ(dataSize(DataFormat::None), 0u);
}

TEST(ScanCodes, MatchTheKeyboardLayout)
{
    const std::pair<std::uint8_t, int> cases[] = {
        {scan::Escape, 1},       {scan::Digit1, 2},         {scan::Digit0, 11},       {scan::Grave, 41},
        {scan::KeypadMultiply, 55}, {scan::F11, 87},        {scan::KeypadEnter, 156}, {scan::RightControl, 157},
        {scan::RightAlt, 184},   {scan::Pause, 197},        {scan::Up, 200},          {scan::Delete, 211},
        {scan::LeftWindows, 219}, {scan::RightWindows, 220},
    };
    for (const auto& [code, value] : cases)
        EXPECT_EQ(code, value);
}

TEST(ScanCodes, FromHidUsage)
{
    // Usages 49 and 50 share one scan code, and a usage without a key gives 0. The 300 also guards
    // against narrowing to a byte, since 300 - 256 = 44 is the usage of the space bar.
    const std::pair<std::uint32_t, std::uint8_t> cases[] = {
        {4, scan::A},          {29, scan::Z},         {30, scan::Digit1},     {39, scan::Digit0},
        {40, scan::Return},    {41, scan::Escape},    {49, scan::Backslash},  {50, scan::Backslash},
        {58, scan::F1},        {69, scan::F12},       {72, scan::Pause},      {82, scan::Up},
        {84, scan::KeypadDivide}, {88, scan::KeypadEnter}, {98, scan::Keypad0}, {224, scan::LeftControl},
        {228, scan::RightControl}, {230, scan::RightAlt}, {0, 0},             {300, 0},
    };
    for (const auto& [usage, code] : cases)
        EXPECT_EQ(scanCodeFromHid(usage), code) << usage;
}

TEST(ScanCodes, TableHasNoDuplicates)
{
    // As a scan code may occur only once, usages 49 and 50 cannot both be rows of the table,
    // although both map to Backslash.
    std::set<int> scans, usages;
    for (const KeyInfo& key : keyTable()) {
        // Zero is what an unknown usage returns, so no real key may have it.
        EXPECT_NE(key.scanCode, 0);
        EXPECT_TRUE(scans.insert(key.scanCode).second) << int(key.scanCode);
        EXPECT_TRUE(usages.insert(key.hidUsage).second) << key.hidUsage;
    }
}

} // namespace
} // namespace qm::input

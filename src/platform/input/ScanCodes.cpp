/*
 * Holds the keyboard's key table and translates HID usages into scan codes. The same rows supply
 * the objects of the system keyboard and the translation, so a key added here appears in both. The
 * row order becomes the order in which the keyboard's keys are enumerated.
 */
#include "platform/input/ScanCodes.h"

#include <algorithm>
#include <iterator>

namespace qm::input {
namespace {

// The ISO key beside Return (HID 50) sends the same scan code as Backslash.
constexpr std::uint16_t kNonUsHash = 50;

// Each row gives the scan code, the HID usage in decimal and the name. Scan codes must stay
// unique, since they become the object indexes by which the hub finds a key, and it stops at the
// first match. Several keys that have a twin use its code plus 0x80: Enter is 0x1C and Num Enter
// 0x9C, Ctrl 0x1D and Right Ctrl 0x9D.
constexpr KeyInfo kKeys[] = {
    {0x01, 41, "Esc"},
    {0x02, 30, "1"},
    {0x03, 31, "2"},
    {0x04, 32, "3"},
    {0x05, 33, "4"},
    {0x06, 34, "5"},
    {0x07, 35, "6"},
    {0x08, 36, "7"},
    {0x09, 37, "8"},
    {0x0A, 38, "9"},
    {0x0B, 39, "0"},
    {0x0C, 45, "-"},
    {0x0D, 46, "="},
    {0x0E, 42, "Backspace"},
    {0x0F, 43, "Tab"},
    {0x10, 20, "Q"},
    {0x11, 26, "W"},
    {0x12, 8, "E"},
    {0x13, 21, "R"},
    {0x14, 23, "T"},
    {0x15, 28, "Y"},
    {0x16, 24, "U"},
    {0x17, 12, "I"},
    {0x18, 18, "O"},
    {0x19, 19, "P"},
    {0x1A, 47, "["},
    {0x1B, 48, "]"},
    {0x1C, 40, "Enter"},
    {0x1D, 224, "Ctrl"},
    {0x1E, 4, "A"},
    {0x1F, 22, "S"},
    {0x20, 7, "D"},
    {0x21, 9, "F"},
    {0x22, 10, "G"},
    {0x23, 11, "H"},
    {0x24, 13, "J"},
    {0x25, 14, "K"},
    {0x26, 15, "L"},
    {0x27, 51, ";"},
    {0x28, 52, "'"},
    {0x29, 53, "`"},
    {0x2A, 225, "Shift"},
    {0x2B, 49, "\\"},
    {0x2C, 29, "Z"},
    {0x2D, 27, "X"},
    {0x2E, 6, "C"},
    {0x2F, 25, "V"},
    {0x30, 5, "B"},
    {0x31, 17, "N"},
    {0x32, 16, "M"},
    {0x33, 54, ","},
    {0x34, 55, "."},
    {0x35, 56, "/"},
    {0x36, 229, "Right Shift"},
    {0x37, 85, "Num *"},
    {0x38, 226, "Alt"},
    {0x39, 44, "Space"},
    {0x3A, 57, "Caps Lock"},
    {0x3B, 58, "F1"},
    {0x3C, 59, "F2"},
    {0x3D, 60, "F3"},
    {0x3E, 61, "F4"},
    {0x3F, 62, "F5"},
    {0x40, 63, "F6"},
    {0x41, 64, "F7"},
    {0x42, 65, "F8"},
    {0x43, 66, "F9"},
    {0x44, 67, "F10"},
    {0x45, 83, "Num Lock"},
    {0x46, 71, "Scroll Lock"},
    {0x47, 95, "Num 7"},
    {0x48, 96, "Num 8"},
    {0x49, 97, "Num 9"},
    {0x4A, 86, "Num -"},
    {0x4B, 92, "Num 4"},
    {0x4C, 93, "Num 5"},
    {0x4D, 94, "Num 6"},
    {0x4E, 87, "Num +"},
    {0x4F, 89, "Num 1"},
    {0x50, 90, "Num 2"},
    {0x51, 91, "Num 3"},
    {0x52, 98, "Num 0"},
    {0x53, 99, "Num Del"},
    {0x56, 100, "OEM 102"},
    {0x57, 68, "F11"},
    {0x58, 69, "F12"},
    {0x64, 104, "F13"},
    {0x65, 105, "F14"},
    {0x66, 106, "F15"},
    {0x70, 136, "Kana"},
    {0x73, 135, "Abnt C1"},
    {0x79, 138, "Convert"},
    {0x7B, 139, "No Convert"},
    {0x7D, 137, "Yen"},
    {0x8D, 103, "Num ="},
    {0x9C, 88, "Num Enter"},
    {0x9D, 228, "Right Ctrl"},
    {0xA0, 127, "Mute"},
    {0xAE, 129, "Volume Down"},
    {0xB0, 128, "Volume Up"},
    {0xB3, 133, "Num ,"},
    {0xB5, 84, "Num /"},
    {0xB7, 70, "Prnt Scrn"},
    {0xB8, 230, "Right Alt"},
    {0xC5, 72, "Pause"},
    {0xC7, 74, "Home"},
    {0xC8, 82, "Up"},
    {0xC9, 75, "Page Up"},
    {0xCB, 80, "Left"},
    {0xCD, 79, "Right"},
    {0xCF, 77, "End"},
    {0xD0, 81, "Down"},
    {0xD1, 78, "Page Down"},
    {0xD2, 73, "Insert"},
    {0xD3, 76, "Delete"},
    {0xDB, 227, "Left Windows"},
    {0xDC, 231, "Right Windows"},
    {0xDD, 101, "Application"},
    {0xDE, 102, "Power"},
};

} // namespace

std::span<const KeyInfo> keyTable()
{
    // The span views a static array, so it stays valid for the whole run.
    return kKeys;
}

std::uint8_t scanCodeFromHid(std::uint32_t usage)
{
    // Handled apart because the table has no row for this usage; a second row with the Backslash
    // code would give the keyboard two objects with one id.
    if (usage == kNonUsHash)
        return scan::Backslash;
    auto it = std::find_if(std::begin(kKeys), std::end(kKeys), [usage](const KeyInfo& k) { return k.hidUsage == usage; });
    // 0 means no such key, which is unambiguous because no row uses scan code 0. Usage 4 finds the
    // row of A and gives 0x1E; usage 107 matches nothing and gives 0.
    return it == std::end(kKeys) ? 0 : it->scanCode;
}

} // namespace qm::input

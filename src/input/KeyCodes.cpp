/*
 * Ties engine key codes to device data offsets and to display names through one constant table per
 * device. Input goes from device kind and offset to a code by scanning that device's table.
 * Display goes from code to name through an array that the first request fills from the three
 * tables.
 */
#include "input/KeyCodes.h"

#include <array>
#include <string>

namespace qm {

namespace {

// Stands for codes within the range that no table lists, such as 5 or 56; keyName answers codes
// outside the range with a different text.
constexpr const char* kUndefined = "-- Undefined --";

// Each record holds code, offset and name. The three axes take four bytes each, so the buttons
// start at offset 12, one byte apart.
constexpr KeyTableEntry kMouse[] = {
    {0, 0, "--Mouse X-axis"}, {1, 4, "--Mouse Y-axis"}, {4, 8, "--Mouse Scroll-axis"}, {6, 12, "MBTN0"},
    {7, 13, "MBTN1"},         {8, 14, "MBTN2"},         {9, 15, "MBTN3"},
    // Past the four buttons of the mouse data format: it never fires.
    {10, 16, "MBTN4"},
};

// Codes and offsets both rise by one per button: QM_JOY(5) gives code 17, offset 53 and the name
// "JOY5".
#define QM_JOY(n) {12 + n, 48 + n, "JOY" #n}
// Code 4 is also in the mouse table, at another offset, so one binding answers to both devices.
// The two names are equal, so the later table changes nothing on display.
constexpr KeyTableEntry kJoystick[] = {
    {2, 0, "--Joystick X-axis"}, {3, 4, "--Joystick Y-axis"}, {4, 24, "--Mouse Scroll-axis"},
    QM_JOY(0),  QM_JOY(1),  QM_JOY(2),  QM_JOY(3),  QM_JOY(4),  QM_JOY(5),  QM_JOY(6),  QM_JOY(7),
    QM_JOY(8),  QM_JOY(9),  QM_JOY(10), QM_JOY(11), QM_JOY(12), QM_JOY(13), QM_JOY(14), QM_JOY(15),
    QM_JOY(16), QM_JOY(17), QM_JOY(18), QM_JOY(19), QM_JOY(20), QM_JOY(21), QM_JOY(22), QM_JOY(23),
    QM_JOY(24), QM_JOY(25), QM_JOY(26), QM_JOY(27), QM_JOY(28), QM_JOY(29), QM_JOY(30), QM_JOY(31),
};
#undef QM_JOY

// Offsets are the keyboard's scan codes.
constexpr KeyTableEntry kKeyboard[] = {
    {46, 11, "KEY_0"},        {47, 2, "KEY_1"},           {48, 3, "KEY_2"},          {49, 4, "KEY_3"},
    {50, 5, "KEY_4"},         {51, 6, "KEY_5"},           {52, 7, "KEY_6"},          {53, 8, "KEY_7"},
    {54, 9, "KEY_8"},         {55, 10, "KEY_9"},          {57, 30, "KEY_A"},         {58, 48, "KEY_B"},
    {59, 46, "KEY_C"},        {60, 32, "KEY_D"},          {61, 18, "KEY_E"},         {62, 33, "KEY_F"},
    {63, 34, "KEY_G"},        {64, 35, "KEY_H"},          {65, 23, "KEY_I"},         {66, 36, "KEY_J"},
    {67, 37, "KEY_K"},        {68, 38, "KEY_L"},          {69, 50, "KEY_M"},         {70, 49, "KEY_N"},
    {71, 24, "KEY_O"},        {72, 25, "KEY_P"},          {73, 16, "KEY_Q"},         {74, 19, "KEY_R"},
    {75, 31, "KEY_S"},        {76, 20, "KEY_T"},          {77, 22, "KEY_U"},         {78, 47, "KEY_V"},
    {79, 17, "KEY_W"},        {80, 45, "KEY_X"},          {81, 21, "KEY_Y"},         {82, 44, "KEY_Z"},
    {84, 69, "NumLock"},      {85, 181, "GrayDivide"},    {86, 55, "GrayMult"},      {87, 74, "GrayMinus"},
    {88, 78, "GrayPlus"},     {89, 156, "GrayEnter"},     {90, 83, "GrayDot"},       {91, 82, "Gray0"},
    {92, 79, "Gray1"},        {93, 80, "Gray2"},          {94, 81, "Gray3"},         {95, 75, "Gray4"},
    {96, 76, "Gray5"},        {97, 77, "Gray6"},          {98, 71, "Gray7"},         {99, 72, "Gray8"},
    {100, 73, "Gray9"},       {102, 1, "Esc"},            {103, 59, "F1"},           {104, 60, "F2"},
    {105, 61, "F3"},          {106, 62, "F4"},            {107, 63, "F5"},           {108, 64, "F6"},
    {109, 65, "F7"},          {110, 66, "F8"},            {111, 67, "F9"},           {112, 68, "F10"},
    {113, 87, "F11"},         {114, 88, "F12"},           {115, 70, "ScrollLock"},   {116, 197, "Pause"},
    {121, 205, "RightArrow"}, {120, 203, "LeftArrow"},    {118, 200, "UpArrow"},     {119, 208, "DownArrow"},
    {123, 210, "INSERT"},     {124, 211, "DELETE"},       {125, 199, "HOME"},        {126, 207, "END"},
    {127, 201, "PGUP"},       {128, 209, "PGDN"},         {129, 41, "GRAVE"},        {130, 15, "TAB"},
    {131, 58, "CAPSLOCK"},    {132, 57, "SPACE"},         {133, 28, "RETURN"},       {134, 14, "BACKSPACE"},
    {135, 29, "LCONTROL"},    {136, 56, "LALT"},          {137, 42, "LSHIFT"},       {138, 219, "LWIN"},
    {139, 157, "RCONTROL"},   {140, 184, "RALT"},         {141, 54, "RSHIFT"},       {142, 220, "RWIN"},
    {144, 12, "MINUS"},       {145, 13, "EQUALS"},        {146, 26, "KEY_LBracket"}, {147, 27, "KEY_RBracket"},
    {148, 39, "KEY_Semicolon"}, {149, 40, "KEY_Apostrophe"}, {150, 43, "KEY_BackSlash"}, {151, 51, "KEY_Comma"},
    {152, 52, "KEY_Period"},  {153, 53, "KEY_Slash"},
};

std::array<const char*, key::NameCount>& names()
{
    // The braces start every entry as null, which buildKeyNames relies on to see that the table is
    // not built yet. Being local, the array is also ready for a caller that runs before main.
    static std::array<const char*, key::NameCount> table{};
    return table;
}

// Without a match the slot keeps what it had, so the placeholder or an earlier table's name
// survives.
void nameFrom(std::span<const KeyTableEntry> table, int32_t code)
{
    for (const KeyTableEntry& entry : table) {
        if (entry.code == code) {
            names()[size_t(code)] = entry.name;
            return;
        }
    }
}

std::span<const KeyTableEntry> tableOf(int32_t kind)
{
    // The enum has a fixed underlying type, so casting any int32_t is valid. Kinds without a
    // table, and unknown numbers, give an empty span that lookups simply run through.
    switch (InputDeviceKind(kind)) {
    case InputDeviceKind::Mouse: return kMouse;
    case InputDeviceKind::Keyboard: return kKeyboard;
    case InputDeviceKind::Joystick: return kJoystick;
    default: return {};
    }
}

} // namespace

std::span<const KeyTableEntry> mouseKeyTable()
{
    return kMouse;
}

std::span<const KeyTableEntry> joystickKeyTable()
{
    return kJoystick;
}

std::span<const KeyTableEntry> keyboardKeyTable()
{
    return kKeyboard;
}

void buildKeyNames()
{
    // The None slot doubles as the built mark: the loop below ends at Last, one short of it, and
    // it is filled after all the others.
    if (names()[key::None])
        return;
    for (int32_t code = 0; code <= key::Last; ++code) {
        // The placeholder must come first, since each nameFrom overwrites it only on a match.
        names()[size_t(code)] = kUndefined;
        nameFrom(kMouse, code);
        nameFrom(kJoystick, code);
        nameFrom(kKeyboard, code);
    }
    names()[key::None] = "NONE";
}

std::span<const char* const> keyNames()
{
    buildKeyNames();
    // The span refers to static storage, so callers may keep it and the names in it.
    return names();
}

const char* keyName(int32_t code)
{
    // None itself passes this check and yields "NONE". Testing before the cast keeps negative
    // codes from becoming huge indices.
    if (code < 0 || code > key::None)
        return "undefined";
    return keyNames()[size_t(code)];
}

// An offset means something only together with its kind: 12 is MBTN0 (code 6) on the mouse, MINUS
// (code 144) on the keyboard, and None on the joystick.
int32_t keyCodeFromOffset(int32_t kind, uint32_t offset)
{
    for (const KeyTableEntry& entry : tableOf(kind))
        if (entry.offset == offset)
            return entry.code;
    return key::None;
}

} // namespace qm

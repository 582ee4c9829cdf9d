#pragma once

#include <cstdint>
#include <span>

namespace qm::input {

// Keyboard scan codes: the byte offsets of keys in the keyboard data format.
// Keys reached through the E0 prefix have bit 7 set.
namespace scan {
constexpr std::uint8_t Escape = 0x01;
constexpr std::uint8_t Digit1 = 0x02; // Digit1..Digit9 are 0x02..0x0A
constexpr std::uint8_t Digit0 = 0x0B;
constexpr std::uint8_t Minus = 0x0C;
constexpr std::uint8_t Equals = 0x0D;
constexpr std::uint8_t Backspace = 0x0E;
constexpr std::uint8_t Tab = 0x0F;
constexpr std::uint8_t Q = 0x10, W = 0x11, E = 0x12, R = 0x13, T = 0x14, Y = 0x15, U = 0x16, I = 0x17, O = 0x18,
                       P = 0x19;
constexpr std::uint8_t LeftBracket = 0x1A;
constexpr std::uint8_t RightBracket = 0x1B;
constexpr std::uint8_t Return = 0x1C;
constexpr std::uint8_t LeftControl = 0x1D;
constexpr std::uint8_t A = 0x1E, S = 0x1F, D = 0x20, F = 0x21, G = 0x22, H = 0x23, J = 0x24, K = 0x25, L = 0x26;
constexpr std::uint8_t Semicolon = 0x27;
constexpr std::uint8_t Apostrophe = 0x28;
constexpr std::uint8_t Grave = 0x29;
constexpr std::uint8_t LeftShift = 0x2A;
constexpr std::uint8_t Backslash = 0x2B;
constexpr std::uint8_t Z = 0x2C, X = 0x2D, C = 0x2E, V = 0x2F, B = 0x30, N = 0x31, M = 0x32;
constexpr std::uint8_t Comma = 0x33;
constexpr std::uint8_t Period = 0x34;
constexpr std::uint8_t Slash = 0x35;
constexpr std::uint8_t RightShift = 0x36;
constexpr std::uint8_t KeypadMultiply = 0x37;
constexpr std::uint8_t LeftAlt = 0x38;
constexpr std::uint8_t Space = 0x39;
constexpr std::uint8_t CapsLock = 0x3A;
constexpr std::uint8_t F1 = 0x3B; // F1..F10 are 0x3B..0x44
constexpr std::uint8_t F10 = 0x44;
constexpr std::uint8_t NumLock = 0x45;
constexpr std::uint8_t ScrollLock = 0x46;
constexpr std::uint8_t Keypad7 = 0x47, Keypad8 = 0x48, Keypad9 = 0x49;
constexpr std::uint8_t KeypadMinus = 0x4A;
constexpr std::uint8_t Keypad4 = 0x4B, Keypad5 = 0x4C, Keypad6 = 0x4D;
constexpr std::uint8_t KeypadPlus = 0x4E;
constexpr std::uint8_t Keypad1 = 0x4F, Keypad2 = 0x50, Keypad3 = 0x51, Keypad0 = 0x52;
constexpr std::uint8_t KeypadPeriod = 0x53;
constexpr std::uint8_t Oem102 = 0x56;
constexpr std::uint8_t F11 = 0x57;
constexpr std::uint8_t F12 = 0x58;
constexpr std::uint8_t F13 = 0x64, F14 = 0x65, F15 = 0x66;
constexpr std::uint8_t Kana = 0x70;
constexpr std::uint8_t AbntC1 = 0x73;
constexpr std::uint8_t Convert = 0x79;
constexpr std::uint8_t NoConvert = 0x7B;
constexpr std::uint8_t Yen = 0x7D;
constexpr std::uint8_t KeypadEquals = 0x8D;
constexpr std::uint8_t KeypadEnter = 0x9C;
constexpr std::uint8_t RightControl = 0x9D;
constexpr std::uint8_t Mute = 0xA0;
constexpr std::uint8_t VolumeDown = 0xAE;
constexpr std::uint8_t VolumeUp = 0xB0;
constexpr std::uint8_t KeypadComma = 0xB3;
constexpr std::uint8_t KeypadDivide = 0xB5;
constexpr std::uint8_t PrintScreen = 0xB7;
constexpr std::uint8_t RightAlt = 0xB8;
constexpr std::uint8_t Pause = 0xC5;
constexpr std::uint8_t Home = 0xC7;
constexpr std::uint8_t Up = 0xC8;
constexpr std::uint8_t PageUp = 0xC9;
constexpr std::uint8_t Left = 0xCB;
constexpr std::uint8_t Right = 0xCD;
constexpr std::uint8_t End = 0xCF;
constexpr std::uint8_t Down = 0xD0;
constexpr std::uint8_t PageDown = 0xD1;
constexpr std::uint8_t Insert = 0xD2;
constexpr std::uint8_t Delete = 0xD3;
constexpr std::uint8_t LeftWindows = 0xDB;
constexpr std::uint8_t RightWindows = 0xDC;
constexpr std::uint8_t Apps = 0xDD;
constexpr std::uint8_t Power = 0xDE;
} // namespace scan

// One key of the standard keyboard: its scan code, its USB HID usage (keyboard page)
// and the name its device object carries.
struct KeyInfo {
    std::uint8_t scanCode;
    std::uint16_t hidUsage;
    const char* name;
};

std::span<const KeyInfo> keyTable();
// The scan code of a HID usage; 0 when the keyboard has no such key.
std::uint8_t scanCodeFromHid(std::uint32_t usage);

} // namespace qm::input

#pragma once

#include <cstdint>

namespace qm::input {

// Puts events into SDL's queue as the platform would, for tests of the SDL backend
// that run without a keyboard, mouse or focus of their own. Main thread only.
namespace sdlpush {
// A key by its USB HID usage (keyboard page); `repeat` marks the platform's auto-repeat.
bool key(std::uint32_t hidUsage, bool down, bool repeat = false);
bool mouseMotion(std::int32_t dx, std::int32_t dy);
// SDL's numbering: left 1, middle 2, right 3, X1 4, X2 5.
bool mouseButton(std::uint8_t button, bool down);
bool mouseWheel(float notches);
bool focus(bool gained);
} // namespace sdlpush

} // namespace qm::input

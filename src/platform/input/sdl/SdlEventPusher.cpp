/*
 * Builds SDL events from zeroed structures and queues them through one helper, so fields not set
 * here, such as the window id and pointer position, stay 0.
 */
#include "platform/input/sdl/SdlEventPusher.h"

#include <SDL.h>

namespace qm::input::sdlpush {
namespace {

// True only if SDL queued the event: SDL_PushEvent answers 0 when an event filter discarded it and
// a negative value on an error.
bool push(SDL_Event& e)
{
    e.common.timestamp = SDL_GetTicks();
    return SDL_PushEvent(&e) == 1;
}

} // namespace

bool key(std::uint32_t hidUsage, bool down, bool repeat)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(hidUsage);
    return push(e);
}

bool mouseMotion(std::int32_t dx, std::int32_t dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return push(e);
}

bool mouseButton(std::uint8_t button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    return push(e);
}

bool mouseWheel(float notches)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The whole-number field loses the fraction: 0.5 notches gives y 0 and preciseY 0.5, so a
    // reader that wants part notches must use preciseY.
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return push(e);
}

bool focus(bool gained)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return push(e);
}

} // namespace qm::input::sdlpush

/*
 * Turns SDL2 events into posts on the input hub. start() brings up SDL, attaches the devices and
 * only then adds the event watch, through which SDL hands over events as they are queued. On the
 * main thread watch() passes an event straight to handle(), which converts it or sends it on to
 * the mouse or joystick code; from other threads it is copied into a locked queue that pump()
 * empties. joysticks_ ties SDL's joystick ids to the hub's instance GUIDs and the open handles.
 */
#include "platform/input/sdl/SdlInput.h"

#include "platform/input/ScanCodes.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace qm::input {
namespace {

constexpr std::int32_t kWheelNotch = 120;
constexpr std::uint8_t kPressed = 0x80;

// SDL's buttons (left 1, middle 2, right 3, X1 4, X2 5) in the device's order.
constexpr std::uint32_t kMouseButtons[] = {0, 0, 2, 1, 3, 4};

// Indexed by SDL's axis number, so axes 6 and 7 become the two sliders. Axes from 8 on have no
// object here and their motion is dropped.
constexpr ObjectId kJoystickAxes[] = {
    {ObjectType::XAxis, 0},  {ObjectType::YAxis, 0},  {ObjectType::ZAxis, 0},  {ObjectType::RxAxis, 0},
    {ObjectType::RyAxis, 0}, {ObjectType::RzAxis, 0}, {ObjectType::Slider, 0}, {ObjectType::Slider, 1}};

// By SDL's hat bits (up 1, right 2, down 4, left 8): hundredths of a degree clockwise from north.
constexpr std::int32_t kHatAngles[16] = {-1, 0, 9000, 4500, 18000, -1, 13500, -1, 27000, 31500, -1, -1, 22500, -1, -1, -1};

// Events queued from other threads beyond this many are dropped, newest first, so a
// program that never reads its devices does not grow the queue without end.
constexpr std::size_t kMaxForeignEvents = 1024;

int onEvent(void* self, SDL_Event* event)
{
    static_cast<SdlInput*>(self)->watch(event);
    return 0;
}

// These events can change which devices exist or whether the window has the focus. Losing a
// removal, for example, would leave the joystick open and attached.
bool keptWhenFull(std::uint32_t type)
{
    return type == SDL_JOYDEVICEADDED || type == SDL_JOYDEVICEREMOVED || type == SDL_WINDOWEVENT;
}

std::uint32_t joystickType(int deviceIndex)
{
    switch (SDL_JoystickGetDeviceType(deviceIndex)) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
        return devtype::Gamepad;
    case SDL_JOYSTICK_TYPE_WHEEL:
        return devtype::Driving;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
        return devtype::Flight;
    default:
        return devtype::Joystick | devtype::JoystickStandard;
    }
}

Guid productGuid(int deviceIndex)
{
    const SDL_JoystickGUID sdlGuid = SDL_JoystickGetDeviceGUID(deviceIndex);
    Guid guid;
    std::copy(std::begin(sdlGuid.data), std::end(sdlGuid.data), guid.bytes.begin());
    return guid;
}

// preciseY carries parts of a notch, so 0.5 becomes 60. A flipped wheel reports the opposite sign
// and is negated first, so its 1 becomes -120.
std::int32_t wheelMotion(const SDL_MouseWheelEvent& e)
{
    const float notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.preciseY : e.preciseY;
    return static_cast<std::int32_t>(std::lround(notches * kWheelNotch));
}

} // namespace

// The mutex guards the vector, which other threads append to and the main thread empties.
struct SdlInput::ForeignEvents {
    std::mutex mutex;
    std::vector<SDL_Event> events;
};

SdlInput::SdlInput() : foreign_(std::make_unique<ForeignEvents>()), mainThread_(std::this_thread::get_id())
{
    hub().setBackend(this);
}

// The order matters: the watch goes first so that SDL stops calling into this object, then the hub
// lets go of the backend, and the joysticks are closed while their subsystem is still up.
SdlInput::~SdlInput()
{
    if (watching_)
        SDL_DelEventWatch(onEvent, this);
    detachBackend();
    for (const auto& [id, joystick] : joysticks_)
        SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick.handle));
    if (subsystems_)
        SDL_QuitSubSystem(subsystems_);
}

// Only the event subsystem is required. If joysticks cannot be initialised, the keyboard and mouse
// still work, and subsystems_ lacks the joystick bit so that the destructor quits just what was
// started.
Result SdlInput::start()
{
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return Result::Generic;
    subsystems_ = SDL_INIT_EVENTS;
    // Foreground devices are cut off by the layer itself when the window loses the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0)
        subsystems_ |= SDL_INIT_JOYSTICK;
    hub().attach(DeviceDescription::systemKeyboard());
    hub().attach(DeviceDescription::systemMouse());
    if (subsystems_ & SDL_INIT_JOYSTICK)
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            attachJoystick(i);
    // The window may have gained the focus before the watch exists, so the present state is read
    // once instead of waiting for an event.
    hub().setFocus(SDL_GetKeyboardFocus() != nullptr);
    // Set before the watch is added, because watch() compares against it. The thread that calls
    // start() counts as the main one, even if another built the object.
    mainThread_ = std::this_thread::get_id();
    SDL_AddEventWatch(onEvent, this);
    watching_ = true;
    return Result::Ok;
}

Result SdlInput::openDevice(const DeviceDescription&)
{
    return Result::Ok;
}

// Events that SDL queues on this thread reach handle() through the watch before the first call
// returns. Those from other threads follow, with the timestamps they already carry.
void SdlInput::pump()
{
    SDL_PumpEvents();
    handleForeign();
}

void SdlInput::watch(const void* sdlEvent)
{
    if (std::this_thread::get_id() == mainThread_) {
        handle(sdlEvent);
        return;
    }
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    std::lock_guard lock(foreign_->mutex);
    // The event is copied because SDL's pointer is good only during the callback. Device and
    // window events are added even at the limit, so the queue can pass 1024.
    if (foreign_->events.size() < kMaxForeignEvents || keptWhenFull(e.type))
        foreign_->events.push_back(e);
}

// Swapping the queue out keeps the lock short: handle() runs without it, and other threads can go
// on queueing meanwhile.
void SdlInput::handleForeign()
{
    std::vector<SDL_Event> events;
    {
        std::lock_guard lock(foreign_->mutex);
        events.swap(foreign_->events);
    }
    for (const SDL_Event& e : events)
        handle(&e);
}

void SdlInput::grabMouse(bool grab)
{
    // Drivers without relative mode (offscreen) keep the pointer as it is.
    SDL_SetRelativeMouseMode(grab ? SDL_TRUE : SDL_FALSE);
}

void SdlInput::handle(const void* sdlEvent)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeats are skipped, so a held key posts one press and one release. A key whose
        // scan code is 0 posts nothing.
        if (std::uint8_t code = scanCodeFromHid(e.key.keysym.scancode); code && !e.key.repeat)
            postOne(DeviceDescription::systemKeyboardGuid(), {ObjectType::Key, code},
                    e.type == SDL_KEYDOWN ? kPressed : 0, e.key.timestamp);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        handleMouse(sdlEvent);
        break;
    case SDL_JOYDEVICEADDED:
        // For an added device SDL puts the device index in this field, but for a removed one the
        // joystick's instance id, so the two values must not be mixed.
        attachJoystick(e.jdevice.which);
        break;
    case SDL_JOYDEVICEREMOVED:
        detachJoystick(e.jdevice.which);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            hub().setFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        break;
    default:
        handleJoystick(sdlEvent);
        break;
    }
}

void SdlInput::handleMouse(const void* sdlEvent)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    const Guid& mouse = DeviceDescription::systemMouseGuid();
    if (e.type == SDL_MOUSEMOTION) {
        // Both axes go out in one post, so a diagonal move stays one event with one timestamp.
        ObjectValue values[2];
        std::size_t n = 0;
        if (e.motion.xrel != 0)
            values[n++] = {{ObjectType::XAxis, 0}, e.motion.xrel};
        if (e.motion.yrel != 0)
            values[n++] = {{ObjectType::YAxis, 0}, e.motion.yrel};
        hub().post(mouse, std::span<const ObjectValue>(values, n), e.motion.timestamp);
    } else if (e.type == SDL_MOUSEWHEEL) {
        if (std::int32_t dz = wheelMotion(e.wheel); dz != 0)
            postOne(mouse, {ObjectType::ZAxis, 0}, dz, e.wheel.timestamp);
    } else if (e.button.button < std::size(kMouseButtons) && e.button.button > 0) {
        // Entry 0 of the table is filler, as SDL counts from 1. The right button, 3, becomes 1 and
        // the middle one, 2, stays 2; numbers above 5 post nothing.
        postOne(mouse, {ObjectType::Button, kMouseButtons[e.button.button]},
                e.type == SDL_MOUSEBUTTONDOWN ? kPressed : 0, e.button.timestamp);
    }
}

void SdlInput::handleJoystick(const void* sdlEvent)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
    case SDL_JOYAXISMOTION:
        // Shifts SDL's signed range to 0..65535: -32768 becomes 0 and the centre, 0, becomes
        // 32768.
        if (const Guid* g = joystickGuid(e.jaxis.which); g && e.jaxis.axis < std::size(kJoystickAxes))
            postOne(*g, kJoystickAxes[e.jaxis.axis], std::int32_t(e.jaxis.value) + 32768, e.jaxis.timestamp);
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (const Guid* g = joystickGuid(e.jbutton.which))
            postOne(*g, {ObjectType::Button, e.jbutton.button}, e.jbutton.state ? kPressed : 0, e.jbutton.timestamp);
        break;
    case SDL_JOYHATMOTION:
        // The mask keeps the index inside the 16 entries. Up and right together are 1 + 2 = 3,
        // which gives 4500; a centred hat is 0 and gives -1.
        if (const Guid* g = joystickGuid(e.jhat.which))
            postOne(*g, {ObjectType::Pov, e.jhat.hat}, kHatAngles[e.jhat.value & 15], e.jhat.timestamp);
        break;
    default:
        break;
    }
}

void SdlInput::attachJoystick(int deviceIndex)
{
    const std::int32_t id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL also announces joysticks that were there at the start, which start() may have attached
    // already, so a known id is ignored. A negative id means the index is not valid.
    if (id < 0 || joysticks_.count(id))
        return;
    SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
    if (!joystick)
        return;
    const Guid product = productGuid(deviceIndex);
    // The id tells two controllers of the same model apart, since their product GUID can be equal.
    const Guid instance = Guid::make("QMJS", static_cast<std::uint32_t>(id), product.bytes.data());
    const char* name = SDL_JoystickName(joystick);
    hub().attach(DeviceDescription::joystick(instance, product, name ? name : "Joystick", joystickType(deviceIndex),
                                             SDL_JoystickNumAxes(joystick), SDL_JoystickNumButtons(joystick),
                                             SDL_JoystickNumHats(joystick)));
    joysticks_[id] = {instance, joystick};
    postRestingValues(instance, joystick);
}

// SDL reports axes and hats when they change, so the present positions are posted once on
// attaching. Without this a centred axis would have no post saying 32768, nor a centred hat one
// saying -1.
void SdlInput::postRestingValues(const Guid& instance, void* handle)
{
    auto* joystick = static_cast<SDL_Joystick*>(handle);
    const int axes = std::min<int>(SDL_JoystickNumAxes(joystick), std::size(kJoystickAxes));
    for (int i = 0; i < axes; ++i)
        postOne(instance, kJoystickAxes[i], std::int32_t(SDL_JoystickGetAxis(joystick, i)) + 32768, SDL_GetTicks());
    for (int i = 0; i < SDL_JoystickNumHats(joystick); ++i)
        postOne(instance, {ObjectType::Pov, std::uint32_t(i)}, kHatAngles[SDL_JoystickGetHat(joystick, i) & 15],
                SDL_GetTicks());
}

void SdlInput::detachJoystick(std::int32_t joystickId)
{
    auto it = joysticks_.find(joystickId);
    if (it == joysticks_.end())
        return;
    // The entry holds both the GUID and the handle, so it is erased last, after the hub has
    // dropped the device and SDL has closed it.
    hub().detach(it->second.instance);
    SDL_JoystickClose(static_cast<SDL_Joystick*>(it->second.handle));
    joysticks_.erase(it);
}

// The pointer leads into joysticks_ and holds until that joystick is detached. Null means the id
// is not attached, and callers then drop the event.
const Guid* SdlInput::joystickGuid(std::int32_t joystickId) const
{
    auto it = joysticks_.find(joystickId);
    return it == joysticks_.end() ? nullptr : &it->second.instance;
}

void SdlInput::postOne(const Guid& instance, ObjectId object, std::int32_t value, std::uint32_t timeMs)
{
    const ObjectValue v{object, value};
    hub().post(instance, std::span<const ObjectValue>(&v, 1), timeMs);
}

} // namespace qm::input

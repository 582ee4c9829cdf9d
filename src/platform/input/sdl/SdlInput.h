#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <thread>

#include "platform/input/InputSystem.h"

namespace qm::input {

// The real backend, over SDL2's keyboard, mouse and joystick events. It watches every
// event as SDL queues it, so the main window may take the queue's events as it likes.
// Keys arrive by their position (scan code) whatever the layout; SDL's single mouse and
// keyboard are the system devices, and every joystick is a game controller. An
// exclusive mouse puts SDL in relative mouse mode while acquired. Main thread only, except
// the watch: SDL may call it on any thread that queues an event; such events wait in a
// queue of their own until the next pump on the main thread.
class SdlInput final : public InputSystem, private HubBackend {
public:
    SdlInput();
    ~SdlInput() override;

    // Takes one event on the main thread (tests push events through SDL instead).
    void handle(const void* sdlEvent);
    // The event watch, on whatever thread queued the event.
    void watch(const void* sdlEvent);

private:
    Result start() override;
    Result openDevice(const DeviceDescription& description) override;
    void pump() override;
    void grabMouse(bool grab) override;

    void handleMouse(const void* sdlEvent);
    void handleJoystick(const void* sdlEvent);
    void attachJoystick(int deviceIndex);
    void postRestingValues(const Guid& instance, void* handle);
    void detachJoystick(std::int32_t joystickId);
    const Guid* joystickGuid(std::int32_t joystickId) const;
    void postOne(const Guid& instance, ObjectId object, std::int32_t value, std::uint32_t timeMs);
    void handleForeign();

    struct ForeignEvents;
    std::unique_ptr<ForeignEvents> foreign_;
    std::thread::id mainThread_;

    std::uint32_t subsystems_ = 0;
    bool watching_ = false;
    struct Joystick {
        Guid instance;
        void* handle = nullptr; // SDL_Joystick, open while attached
    };
    std::map<std::int32_t, Joystick> joysticks_; // by SDL's joystick id
};

} // namespace qm::input

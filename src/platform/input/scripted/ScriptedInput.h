#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/input/InputSystem.h"

namespace qm::input {

// The test backend: the system keyboard and mouse are attached from the start, game
// controllers when the test attaches them. The test feeds events, which are stamped
// with the test's clock, chooses failures for coming calls, and reads the transcript
// of device calls ("Mouse.acquire -> OK").
class ScriptedInput final : public InputSystem, private HubBackend {
public:
    ScriptedInput();
    ~ScriptedInput() override;

    static Guid mouse();
    static Guid keyboard();

    // The test's clock in milliseconds.
    void setTime(std::uint32_t ms) { time_ = ms; }
    void advance(std::uint32_t ms) { time_ += ms; }
    std::uint32_t time() const { return time_; }

    void attach(const DeviceDescription& description);
    // A game controller of the given type, numbered from 1 in the order attached.
    Guid attachJoystick(const std::string& name, std::uint32_t devType = devtype::Joystick | devtype::JoystickStandard,
                        std::uint32_t axes = 2, std::uint32_t buttons = 8, std::uint32_t povs = 0);
    void detach(const Guid& instance);
    void setFocus(bool focused);

    void keyDown(std::uint8_t scanCode);
    void keyUp(std::uint8_t scanCode);
    // Axes without motion send nothing.
    void mouseMove(std::int32_t dx, std::int32_t dy);
    void mouseWheel(std::int32_t dz);
    void mouseButton(std::uint32_t button, bool down);
    void joystickAxis(const Guid& instance, ObjectType axis, std::int32_t value, std::uint32_t index = 0);
    void joystickButton(const Guid& instance, std::uint32_t button, bool down);
    void joystickPov(const Guid& instance, std::uint32_t pov, std::int32_t value);
    // One event of several objects.
    void post(const Guid& instance, std::span<const ObjectValue> values);

    // The next `count` calls of that name (initialize, createDevice, getCapabilities,
    // enumObjects, setDataFormat, setBufferSize) answer `code`; for the device of that
    // instance name only, when one is given.
    void failNext(const std::string& call, Result code, const std::string& device = "", std::uint32_t count = 1);

    const std::vector<std::string>& transcript() const { return transcript_; }
    // Every line followed by a newline.
    std::string transcriptText() const;
    void clearTranscript() { transcript_.clear(); }
    bool mouseGrabbed() const { return grabbed_; }

private:
    struct Failure {
        Result code;
        std::uint32_t count;
    };

    Result start() override;
    Result openDevice(const DeviceDescription& description) override;
    void grabMouse(bool grab) override;
    Result injectedFailure(std::string_view call, const std::string& device) override;
    void record(const std::string& line) override;
    void postOne(const Guid& instance, ObjectValue value);

    std::uint32_t time_ = 0;
    std::uint32_t joysticks_ = 0;
    bool grabbed_ = false;
    std::map<std::pair<std::string, std::string>, Failure> failures_; // by call and device
    std::vector<std::string> transcript_;
};

} // namespace qm::input

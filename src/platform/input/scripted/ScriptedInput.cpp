/*
 * Stands in for input hardware so that a test can drive the hub by hand. The input methods build
 * object values and pass them through post(), which stamps them with time_ and gives them to the
 * hub. In the other direction the hub calls the backend methods, which look in failures_ for the
 * result to answer and add lines to transcript_.
 */
#include "platform/input/scripted/ScriptedInput.h"

namespace qm::input {

ScriptedInput::ScriptedInput()
{
    hub().setBackend(this);
    hub().attach(DeviceDescription::systemKeyboard());
    hub().attach(DeviceDescription::systemMouse());
}

// Detaching in the destructor body happens while failures_ and transcript_ still exist, so a
// backend call made during it finds them intact.
ScriptedInput::~ScriptedInput()
{
    detachBackend();
}

Guid ScriptedInput::mouse()
{
    return DeviceDescription::systemMouseGuid();
}

Guid ScriptedInput::keyboard()
{
    return DeviceDescription::systemKeyboardGuid();
}

void ScriptedInput::attach(const DeviceDescription& description)
{
    hub().attach(description);
}

Guid ScriptedInput::attachJoystick(const std::string& name, std::uint32_t devType, std::uint32_t axes,
                                   std::uint32_t buttons, std::uint32_t povs)
{
    // The counter is raised first, so the first controller gets 1. The product GUID below depends
    // on devType alone, so controllers of one type are given the same product.
    const Guid instance = Guid::make("QMTJ", ++joysticks_);
    hub().attach(DeviceDescription::joystick(instance, Guid::make("QMTP", devType), name, devType, axes, buttons, povs));
    return instance;
}

void ScriptedInput::detach(const Guid& instance)
{
    hub().detach(instance);
}

void ScriptedInput::setFocus(bool focused)
{
    // Recorded before the hub is told, so that lines recorded while it reacts come after their
    // cause in the transcript.
    record(focused ? "focus gained" : "focus lost");
    hub().setFocus(focused);
}

void ScriptedInput::keyDown(std::uint8_t scanCode)
{
    postOne(keyboard(), {{ObjectType::Key, scanCode}, 0x80});
}

void ScriptedInput::keyUp(std::uint8_t scanCode)
{
    postOne(keyboard(), {{ObjectType::Key, scanCode}, 0});
}

void ScriptedInput::mouseMove(std::int32_t dx, std::int32_t dy)
{
    std::vector<ObjectValue> values;
    if (dx != 0)
        values.push_back({{ObjectType::XAxis, 0}, dx});
    if (dy != 0)
        values.push_back({{ObjectType::YAxis, 0}, dy});
    post(mouse(), values);
}

void ScriptedInput::mouseWheel(std::int32_t dz)
{
    if (dz != 0)
        postOne(mouse(), {{ObjectType::ZAxis, 0}, dz});
}

void ScriptedInput::mouseButton(std::uint32_t button, bool down)
{
    postOne(mouse(), {{ObjectType::Button, button}, down ? 0x80 : 0});
}

void ScriptedInput::joystickAxis(const Guid& instance, ObjectType axis, std::int32_t value, std::uint32_t index)
{
    postOne(instance, {{axis, index}, value});
}

void ScriptedInput::joystickButton(const Guid& instance, std::uint32_t button, bool down)
{
    postOne(instance, {{ObjectType::Button, button}, down ? 0x80 : 0});
}

void ScriptedInput::joystickPov(const Guid& instance, std::uint32_t pov, std::int32_t value)
{
    postOne(instance, {{ObjectType::Pov, pov}, value});
}

void ScriptedInput::post(const Guid& instance, std::span<const ObjectValue> values)
{
    hub().post(instance, values, time_);
}

void ScriptedInput::postOne(const Guid& instance, ObjectValue value)
{
    post(instance, std::span<const ObjectValue>(&value, 1));
}

void ScriptedInput::failNext(const std::string& call, Result code, const std::string& device, std::uint32_t count)
{
    // Assignment replaces an earlier entry for the same call and device; the counts are not added
    // together.
    failures_[{call, device}] = {code, count};
}

std::string ScriptedInput::transcriptText() const
{
    std::string text;
    for (const std::string& line : transcript_)
        text += line + '\n';
    return text;
}

Result ScriptedInput::start()
{
    return injectedFailure("initialize", "");
}

Result ScriptedInput::openDevice(const DeviceDescription& description)
{
    const Result r = injectedFailure("createDevice", description.instance.instanceName);
    record("createDevice " + description.instance.instanceName + " -> " + resultName(r));
    return r;
}

void ScriptedInput::grabMouse(bool grab)
{
    grabbed_ = grab;
    record(grab ? "mouse grabbed" : "mouse released");
}

// An entry for the named device wins over one for every device, and a call spends one count from
// the entry it used. With a count of 2, two calls fail, the second erases the entry, and the third
// answers Ok.
Result ScriptedInput::injectedFailure(std::string_view call, const std::string& device)
{
    for (const std::string& key : {device, std::string()}) {
        auto it = failures_.find({std::string(call), key});
        if (it == failures_.end())
            continue;
        const Result code = it->second.code;
        if (--it->second.count == 0)
            failures_.erase(it);
        return code;
    }
    return Result::Ok;
}

void ScriptedInput::record(const std::string& line)
{
    transcript_.push_back(line);
}

} // namespace qm::input

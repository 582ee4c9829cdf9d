/*
 * Runs input for the game loop: device data goes into the virtual devices, and the look collected
 * there goes on to a camera or to the main character's controller. init must succeed before the
 * first update, which polls, ticks the buttons, routes the look and only then plays the input
 * file. The hooks supply the camera mode and the scene. syncToCameraMode decides whether cursor or
 * look is active, so it has to run again when the mode changes.
 */
#include "input/InputManager.h"

#include "camera/CameraEye.h"
#include "camera/CameraPoseSmoother.h"
#include "camera/FreeCamera.h"
#include "core/time/FrameTimeStep.h"
#include "input/InputController.h"
#include "input/InputDeviceSet.h"
#include "input/InputHooks.h"
#include "input/InputModes.h"
#include "input/InputScriptPlayer.h"
#include "input/InputVirtualDevices.h"
#include "platform/input/InputSystem.h"

#include <thread>

namespace qm {

namespace {

constexpr float kStartDistance = 3.0f;
constexpr float kStartHeight = 0.0f;

} // namespace

InputManager::InputManager()
    : hooks_(std::make_unique<InputHooks>()),
      devices_(std::make_unique<InputDeviceSet>()), freeCamera_(std::make_unique<FreeCamera>())
{
    buildKeyNames();
    virtual_ = std::make_unique<InputVirtualDevices>(*hooks_, freeCamera_.get());
    eye_ = std::make_unique<CameraEye>();
    poseSmoother_ = std::make_unique<CameraPoseSmoother>();
}

// Members go in reverse order of declaration: the virtual devices before the free camera and hooks
// they were given, and the devices and player before the input system.
InputManager::~InputManager() = default;

void InputManager::useSystem(std::unique_ptr<input::InputSystem> system)
{
    // A player sends into the system it was built for, so it goes before that system does. Call
    // usePlayer after useSystem, or the player is lost here.
    player_.reset();
    system_ = std::move(system);
}

void InputManager::usePlayer(std::unique_ptr<InputScriptPlayer> player)
{
    player_ = std::move(player);
}

void InputManager::setHooks(std::unique_ptr<InputHooks> hooks)
{
    // The buttons move to the new hooks first, because the assignment below destroys the old ones.
    // The argument must not be null.
    virtual_->button.setHooks(*hooks);
    hooks_ = std::move(hooks);
}

void InputManager::setFixedClock(bool on)
{
    if (on)
        devices_->setSleeper([](std::chrono::milliseconds) {});
    else
        devices_->setSleeper([](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); });
}

bool InputManager::init()
{
    started_ = true;
    if (!system_)
        system_ = input::createInputSystem("sdl");
    if (!devices_->create(*system_, window_))
        return false;
    virtual_->button.catching = false;
    virtual_->button.resetStates();
    freeCamera_->resetAt(kStartDistance, kStartHeight);
    frame_ = 0;
    return true;
}

void InputManager::update(const FrameTimeStep& frame)
{
    devices_->poll(frame.real.time, *virtual_);
    virtual_->button.tick(frame.real.time);
    routeLook(frame);
    // After the poll: the devices are acquired from the first poll on, and data sent
    // before would be lost. A frame's events are read in the next frame.
    if (player_)
        player_->play(frame_);
    // Counted after play, so the first update after init plays the events of frame 0.
    ++frame_;
}

void InputManager::routeLook(const FrameTimeStep& frame)
{
    InputVirtualLook& look = virtual_->look;
    if (!look.active)
        return;
    const float dx = look.dx;
    const float dy = -look.dy;
    const float dz = look.dz;
    // Cleared before the mode is examined, so motion that finds no taker is dropped and cannot
    // pile up into a jump when the mode changes.
    look.clear();
    const InputModes modes = InputModes::of(*hooks_);
    const double now = frame.real.time;
    // Without a scene every controller's look is empty: the lookup would only log.
    auto controller = [&]() -> InputController* {
        // Null for input kind 1, where the look is active but the character must not turn; the
        // cases below still rotate their camera then.
        return modes.characterLook() && hooks_->hasCurrentScene() ? hooks_->mainController() : nullptr;
    };
    InputController* c = nullptr;
    switch (modes.poseSource) {
    case 2:
        freeCamera_->addLookDelta(dx, dy, now);
        freeCamera_->addZoomDelta(dz, now);
        return;
    case 3: c = controller(); break;
    case 4:
        eye_->rotate(now, dx, dy);
        c = controller();
        break;
    case 5:
        c = controller();
        // Pose source 5 passes the look to a position controller only; for other types the motion
        // is dropped.
        if (c && c->getType() != InputController::kPositionController)
            c = nullptr;
        break;
    case 6:
        poseSmoother_->rotate(now, dx, dy);
        c = controller();
        break;
    default: return;
    }
    if (c)
        c->look(dx, dy, dz);
}

void InputManager::syncToCameraMode()
{
    if (hooks_->hasCurrentScene()) {
        if (InputController* c = hooks_->mainController())
            c->resetMovement();
        if (const auto pose = hooks_->mainCharacterPose())
            freeCamera_->setTargetPose(*pose);
    }
    const int32_t kind = InputModes::of(*hooks_).inputKind;
    const bool cursor = kind == 2 || kind == 3;
    const bool look = kind == 0 || kind == 1 || kind == 4;
    virtual_->cursor.active = cursor;
    virtual_->look.active = look;
}

void InputManager::resetCameras(const FrameTimeStep& frame)
{
    const double now = frame.real.time;
    freeCamera_->clearKeys();
    std::optional<float> eyeHeight;
    // The controller is looked up only when there is a pose, since the lookup logs without a
    // scene. With no pose or no controller eyeHeight stays empty, and the eye's height is still
    // reset.
    const auto pose = hooks_->mainCharacterPose();
    if (pose)
        if (InputController* c = hooks_->mainController())
            eyeHeight = c->getEyeHeight();
    eye_->resetHeight(now, eyeHeight);
    if (pose)
        eye_->reset(now, *pose, eyeHeight);
    syncToCameraMode();
}

void InputManager::resetAll(const FrameTimeStep& frame)
{
    // The flush comes first because its reads still receive the virtual devices and may add motion
    // to the look. Clearing the look and the button states afterwards removes what the drain left.
    devices_->flush(frame.real.time, *virtual_);
    resetCameras(frame);
    virtual_->look.clear();
    virtual_->button.resetStates();
}

void InputManager::loadBindings(IniFile& config)
{
    InputVirtualButton& buttons = virtual_->button;
    buttons.setDefaultBindings();
    for (int32_t i = 0; i < kVirtualButtonCount; ++i)
        buttons.readBinding(config, kBindingSection, i);
}

void InputManager::saveBindings(IniFile& config) const
{
    for (int32_t i = 0; i < kVirtualButtonCount; ++i)
        virtual_->button.writeBinding(config, kBindingSection, i);
}

int32_t InputManager::write(DataStream& stream)
{
    int32_t total = 0;
    // The order eye, smoother, virtual devices is the stream's layout and must match read. The
    // unary plus turns each lambda into a plain function pointer, giving the list one element
    // type. A negative result ends the loop and is returned as it is: parts giving 12, 8 and -1
    // return -1, not 19.
    for (auto part : {+[](InputManager& m, DataStream& s) { return m.eye_->write(s); },
                      +[](InputManager& m, DataStream& s) { return m.poseSmoother_->write(s); },
                      +[](InputManager& m, DataStream& s) { return m.virtual_->write(s); }}) {
        const int32_t n = part(*this, stream);
        if (n < 0)
            return n;
        total += n;
    }
    return total;
}

int32_t InputManager::read(DataStream& stream)
{
    int32_t total = 0;
    for (auto part : {+[](InputManager& m, DataStream& s) { return m.eye_->read(s); },
                      +[](InputManager& m, DataStream& s) { return m.poseSmoother_->read(s); },
                      +[](InputManager& m, DataStream& s) { return m.virtual_->read(s); }}) {
        const int32_t n = part(*this, stream);
        if (n < 0)
            return n;
        total += n;
    }
    return total;
}

void InputManager::shutdown()
{
    eye_->release();
    poseSmoother_->release();
    devices_->release(resourceLog_);
    started_ = false;
}

} // namespace qm

// The dispatcher of the virtual buttons: what each button event does.
#include "input/InputVirtualButton.h"

#include "camera/FreeCamera.h"
#include "input/InputController.h"
#include "input/InputHooks.h"
#include "input/InputModes.h"

namespace qm {

namespace {

// The values index kDirections and follow the order of the buttons MoveFw to MoveRt, so button 5
// (MoveLf) minus 3 gives Left.
enum Direction : int32_t { Forward, Back, Left, Right };

struct DirectionInfo {
    int32_t downSlot;
    int32_t upSlot;
    uint32_t cameraBit;
};

// One row for each Direction, in the same order; movement() indexes it without a check.
constexpr DirectionInfo kDirections[] = {
    {slot::BtnFwDown, slot::BtnFwUp, FreeCamera::kForward},
    {slot::BtnBkDown, slot::BtnBkUp, FreeCamera::kBack},
    {slot::StepLeftDown, slot::StepLeftUp, FreeCamera::kLeft},
    {slot::StepRightDown, slot::StepRightUp, FreeCamera::kRight},
};

// Buttons whose press only posts their slot.
struct PressSlot {
    int32_t button;
    int32_t slot;
};

// Special1 and GameMenu post the same slot, so either button opens the game menu. Rows are found
// by button, so their order is free.
constexpr PressSlot kPressSlots[] = {
    {btn::Special1, slot::OpenGameMenu}, {btn::Action, slot::Action},       {btn::Hint, slot::BtnHint},
    {btn::Camera, slot::Camera},         {btn::NextItem, slot::NextItem},   {btn::PrevItem, slot::PrevItem},
    {btn::ScrollUp, slot::ScrollUp},     {btn::ScrollDown, slot::ScrollDown}, {btn::MainMenu, slot::OpenMainMenu},
    {btn::GameMenu, slot::OpenGameMenu}, {btn::QuickSave, slot::QuickSave}, {btn::QuickLoad, slot::QuickLoad},
    {btn::Pause, slot::Pause},
};

// Runs of buttons posting a run of slots: the game menus, hot keys, debug and F keys.
struct PressRange {
    int32_t firstButton;
    int32_t count;
    int32_t firstSlot;
};

// Each run relies on its buttons and its slots both being consecutive and in the same order, as
// with buttons 20 to 24 and slots 25 to 29.
constexpr PressRange kPressRanges[] = {
    {btn::GameMenuInventory, 5, slot::OpenGameMenuInventory},
    {btn::HotKey1, 9, slot::Hot1},
    {btn::Debug0, 10, slot::Debug0},
    {btn::F1, 12, slot::F1},
};

// Looks for a single button first, then for a run that contains it. Button 40 lies in the run that
// starts at Debug0 (37), so it gives 42 + (40 - 37) = 45, "onDebug3".
int32_t pressSlot(int32_t button)
{
    for (const PressSlot& p : kPressSlots)
        if (p.button == button)
            return p.slot;
    for (const PressRange& r : kPressRanges)
        if (button >= r.firstButton && button < r.firstButton + r.count)
            return r.firstSlot + (button - r.firstButton);
    // No slot: pressed() then posts nothing.
    return -1;
}

void move(InputController& c, int32_t direction, bool start)
{
    switch (direction) {
    case Forward: c.moveForward(start); break;
    case Back: c.moveBack(start); break;
    case Left: c.moveLeft(start); break;
    default: c.moveRight(start); break;
    }
}

} // namespace

// Routes an event by button: Special0 handles every event kind itself, movement and move mode
// react only to Hold and Release, and the rest only to Press. The modes are read once and passed
// down, so all steps of one event are judged by the same state.
void InputVirtualButton::dispatch(Event event, int32_t button, double now)
{
    const InputModes modes = InputModes::of(*hooks_);
    if (button == btn::Special0) {
        special0(event, modes, now);
        return;
    }
    if (button >= btn::MoveFw && button <= btn::MoveRt) {
        // Hold starts the motion and Release ends it; Press and DoublePress of a movement button
        // are dropped.
        if (event == Hold || event == Release)
            movement(button - btn::MoveFw, event == Hold, modes, now);
        return;
    }
    if (button == btn::SetMoveMode) {
        if (event == Hold || event == Release)
            moveMode(event == Hold, modes, now);
        return;
    }
    if (event == Press)
        pressed(button, modes, now);
}

void InputVirtualButton::pressed(int32_t button, const InputModes& modes, double)
{
    InputController* controller = nullptr;
    switch (button) {
    case btn::Jump: jump(modes); return;
    case btn::Crouch:
        // Only posts the slot and leaves the controller alone; a handler script can change the
        // stance through setCrouch or switchCrouch.
        if (modes.characterMode())
            post(slot::Crouch);
        return;
    case btn::AlwaysRun:
        if (!modes.characterMode())
            return;
        post(slot::AlwaysRun);
        if ((controller = hooks_->mainController()))
            controller->flipRun();
        return;
    case btn::AutoMove:
        if (!modes.characterMode())
            return;
        post(slot::AutoMove);
        // Passes false here, where stopAutoMove passes true; the two calls are not
        // interchangeable.
        if ((controller = hooks_->mainController()))
            controller->switchAutoMove(false);
        return;
    case btn::QuitGame:
        // In the editor the button works whatever the input kind; outside it, kinds 2 and 5
        // swallow it. jump() has the same test.
        if (!modes.editor && (modes.inputKind == 2 || modes.inputKind == 5))
            return;
        post(slot::QuitGame);
        return;
    default: break;
    }
    if (const int32_t slot = pressSlot(button); slot >= 0)
        post(slot);
}

// One button serves as action and as forward movement. A press posts the action and, in the game,
// also ends forward motion; a hold walks forward, a double press runs forward, and a release stops
// and restores the run state. Outside the game only the two kinds of press do something, and both
// post the action.
void InputVirtualButton::special0(Event event, const InputModes& modes, double now)
{
    const bool game = modes.game();
    switch (event) {
    case Press:
        post(slot::Action);
        if (game) {
            movement(Forward, false, modes, now);
            reapplyRun(modes, now);
            stopAutoMove(modes);
        }
        return;
    case DoublePress:
        if (!game) {
            post(slot::Action);
            return;
        }
        {
            // moveMode(true) makes the character run but also sets `run`, which belongs to the
            // move mode button. Putting the old value back lets the later Release undo the
            // running: with run false before, the controller gets setRun(true) now and
            // setRun(false) from reapplyRun.
            const bool saved = run;
            moveMode(true, modes, now);
            run = saved;
        }
        stopAutoMove(modes);
        movement(Forward, true, modes, now);
        return;
    case Hold:
        if (game) {
            stopAutoMove(modes);
            movement(Forward, true, modes, now);
        }
        return;
    case Release:
        if (game) {
            reapplyRun(modes, now);
            movement(Forward, false, modes, now);
        }
        return;
    }
}

// Posts the down or up slot first, then moves whatever the pose source selects: the free camera
// for 2, the character's controller for 3 and 4. With another source, or with no main character,
// scripts still get the slot but nothing moves.
void InputVirtualButton::movement(int32_t direction, bool start, const InputModes& modes, double now)
{
    // Only a start is held back. A stop goes through, so a motion begun before the gate closed can
    // still end.
    if (start && modes.movementGated())
        return;
    const DirectionInfo& d = kDirections[direction];
    post(start ? d.downSlot : d.upSlot);
    if (!hooks_->hasMainCharacter())
        return;
    if (modes.poseSource == 2) {
        if (freeCamera_)
            freeCamera_->setKeyState(d.cameraBit, start, now);
    } else if (modes.poseSource == 3 || modes.poseSource == 4) {
        if (InputController* c = hooks_->mainController())
            move(*c, direction, start);
    }
}

void InputVirtualButton::moveMode(bool on, const InputModes& modes, double now)
{
    if (on && modes.movementGated())
        return;
    // Recorded before the character check, so the state is kept even while there is no main
    // character and reapplyRun can use it later.
    run = on;
    post(on ? slot::SetMoveModeDown : slot::SetMoveModeUp);
    if (!hooks_->hasMainCharacter())
        return;
    if (modes.poseSource == 2 && freeCamera_)
        freeCamera_->setKeyState(FreeCamera::kFast, on, now);
    if (modes.characterMode())
        if (InputController* c = hooks_->mainController())
            c->setRun(on);
}

// Sends the remembered run state again without posting a slot, changing `run` or asking the
// movement gate, which is what sets it apart from moveMode.
void InputVirtualButton::reapplyRun(const InputModes& modes, double now)
{
    if (!hooks_->hasMainCharacter())
        return;
    if (modes.poseSource == 2 && freeCamera_)
        freeCamera_->setKeyState(FreeCamera::kFast, run, now);
    if (modes.characterMode())
        if (InputController* c = hooks_->mainController())
            c->setRun(run);
}

void InputVirtualButton::stopAutoMove(const InputModes& modes)
{
    if (!modes.characterMode())
        return;
    if (InputController* c = hooks_->mainController())
        c->switchAutoMove(true);
}

// Unlike crouch, this does not ask for character mode; the slot is posted even when there is no
// controller to jump.
void InputVirtualButton::jump(const InputModes& modes)
{
    if (!modes.editor && (modes.inputKind == 2 || modes.inputKind == 5))
        return;
    post(slot::BtnJump);
    if (InputController* c = hooks_->mainController())
        c->jump();
}

} // namespace qm

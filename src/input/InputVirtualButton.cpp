/*
 * Turns key codes into timed events of the virtual buttons. onKey passes a key through three
 * stages: modifier bits, the overlay's claim, and a pending key capture; what is left drives the
 * press state of the buttons bound to it. tick adds what only the passing of time can cause: long
 * holds, auto-repeats and the expiry of a first tap. Both send their events through dispatch and
 * share the state in values_, so they must be given the same clock.
 */
#include "input/InputVirtualButton.h"

#include "camera/FreeCamera.h"
#include "input/InputController.h"
#include "input/InputHooks.h"
#include "input/InputModes.h"
#include "input/InputSetup.h"

#include <cmath>

namespace qm {

namespace {

struct Modifier {
    int32_t code;
    uint32_t bit;
};

// Left and right keys have separate bits, so releasing one Shift leaves the other still marked as
// down.
constexpr Modifier kModifiers[] = {
    {key::LControl, InputVirtualButton::kLControl}, {key::LAlt, InputVirtualButton::kLAlt},
    {key::LShift, InputVirtualButton::kLShift},     {key::RControl, InputVirtualButton::kRControl},
    {key::RAlt, InputVirtualButton::kRAlt},         {key::RShift, InputVirtualButton::kRShift},
};

// One notch of the wheel is 120 units.
constexpr float kWheelNotch = 0.008333334f;

} // namespace

// The set-up and hooks are kept by address and must outlive this object; timing changes in the
// set-up apply from the next key or tick.
InputVirtualButton::InputVirtualButton(const InputSetup& setup, InputHooks& hooks, FreeCamera* freeCamera)
    : setup_(&setup), hooks_(&hooks), freeCamera_(freeCamera)
{
    for (InputVirtualButtonValue& v : values_)
        v.clear();
}

float InputVirtualButton::holdLimit() const
{
    return setup_->buttonHoldLimit;
}

void InputVirtualButton::updateModifiers(int32_t code, bool down)
{
    for (const Modifier& m : kModifiers) {
        if (m.code == code)
            modifiers = down ? (modifiers | m.bit) : (modifiers & ~m.bit);
    }
}

void InputVirtualButton::onKey(int32_t code, bool down, double now)
{
    // Done before the overlay's claim, so a modifier released while the overlay takes keys does
    // not stay set.
    updateModifiers(code, down);
    if (hooks_->uiConsumesKey(code, down)) {
        overlayTook(code, down, now);
        return;
    }
    if (catching && down) {
        // The code is stored before the handler is posted, so the handler can find it. Clearing
        // catching makes one request take one key.
        catchedButton = code;
        catching = false;
        post(slot::Catch);
        return;
    }
    // There is no early exit: a key bound to several buttons drives each of them, in index order.
    for (int32_t i = 0; i < kVirtualButtonCount; ++i) {
        InputVirtualButtonValue& v = values_[size_t(i)];
        if (!v.boundTo(code))
            continue;
        if (down)
            keyDown(v, i, now);
        else
            keyUp(v, i, now);
    }
}

// The overlay's key-down clears the first button of the key. Its key-up releases every
// button of the key still down, so a movement held while an edit box opens stops.
void InputVirtualButton::overlayTook(int32_t code, bool down, double now)
{
    for (int32_t i = 0; i < kVirtualButtonCount; ++i) {
        InputVirtualButtonValue& v = values_[size_t(i)];
        if (!v.boundTo(code))
            continue;
        // Both states are saved here because clearState wipes them before the Release decision.
        const bool released = !down && v.down;
        const bool held = v.held;
        v.clearState();
        if (down)
            return;
        // A LongHold button gets its Release only if tick had already sent the Hold.
        if (released && ((v.flags & btnflag::ReleaseOnUp) || ((v.flags & btnflag::LongHold) && held)))
            dispatch(Release, i, now);
    }
}

void InputVirtualButton::keyDown(InputVirtualButtonValue& v, int32_t button, double now)
{
    const bool wasUp = !v.down;
    v.pressTime = now;
    v.down = true;
    if (v.flags & btnflag::DoubleTap) {
        // With a limit of 0.5, taps at 10.0 and 10.3 give a DoublePress and clear lastTap, so a
        // third tap starts a new pair. The zeroed pressTime makes the elapsed time at key-up equal
        // to the clock itself; once the clock is past the limit, the second tap is not also taken
        // for a PressOnTap.
        if (v.lastTap > 0.0) {
            const double d = now - v.lastTap;
            v.lastTap = 0.0;
            v.pressTime = 0.0;
            if (d < holdLimit()) {
                dispatch(DoublePress, button, now);
            } else {
                if (v.flags & btnflag::PressOnDown)
                    dispatch(Press, button, now);
                v.lastTap = now;
            }
        } else {
            v.lastTap = now;
        }
    } else if (wasUp && (v.flags & btnflag::PressOnDown)) {
        // wasUp keeps repeated key-downs without a key-up between them from pressing again.
        dispatch(Press, button, now);
    }
    if (v.flags & btnflag::HoldOnDown)
        dispatch(Hold, button, now);
}

void InputVirtualButton::keyUp(InputVirtualButtonValue& v, int32_t button, double now)
{
    if (v.down && (v.flags & btnflag::PressOnUp))
        dispatch(Press, button, now);
    if (v.flags & btnflag::ReleaseOnUp)
        dispatch(Release, button, now);
    v.down = false;
    v.held = false;
    const double d = now - v.pressTime;
    // With a limit of 0.5, a key pressed at 20.0 and let go at 20.7 ends a long hold; let go at
    // 20.2 it counts as a tap.
    if (d >= holdLimit()) {
        if (v.flags & btnflag::LongHold)
            dispatch(Release, button, now);
    } else if (v.flags & btnflag::PressOnTap) {
        dispatch(Press, button, now);
    }
}

void InputVirtualButton::tick(double now)
{
    for (int32_t i = 0; i < kVirtualButtonCount; ++i) {
        InputVirtualButtonValue& v = values_[size_t(i)];
        if (!v.bound())
            continue;
        // held limits this to one Hold per press.
        if ((v.flags & btnflag::LongHold) && v.down && !v.held && now - v.pressTime > holdLimit()) {
            v.held = true;
            dispatch(Hold, i, now);
        }
        if (v.lastTap != 0.0 && now - v.lastTap > holdLimit())
            v.lastTap = 0.0;
        if ((v.flags & btnflag::Repeat) && v.down && now - v.pressTime > setup_->buttonRepeatPeriod) {
            // Advancing by the period rather than to now keeps the rhythm: pressed at 10.0 with a
            // period of 0.5, a tick at 10.52 presses and moves the clock to 10.5, so the next is
            // due after 11.0.
            v.pressTime += setup_->buttonRepeatPeriod;
            dispatch(Press, i, now);
        }
    }
}

void InputVirtualButton::scrollWheel(float value)
{
    // A remainder of the opposite sign is dropped, so a reversal starts from zero.
    if ((value < 0.0f && wheel > 0.0) || (value > 0.0f && wheel < 0.0))
        wheel = 0.0;
    wheel += double(value * kWheelNotch);
    if (wheel == 0.0)
        return;
    int32_t n = 0;
    // The body runs before the test, so even part of a notch scrolls once: a value of 60 adds
    // about 0.5, posts ScrollUp and leaves about -0.5, which the next upward value clears above.
    do {
        if (wheel < 0.0) {
            post(slot::ScrollDown);
            wheel += 1.0;
        } else {
            post(slot::ScrollUp);
            wheel -= 1.0;
        }
        ++n;
    } while (std::fabs(wheel) > double(n));
}

// Dispatches nothing, so buttons that were down get no Release. Bindings, flags and handlers stay.
void InputVirtualButton::resetStates()
{
    for (InputVirtualButtonValue& v : values_)
        v.clearState();
    modifiers = 0;
    wheel = 0.0;
    run = false;
}

void InputVirtualButton::setDefaultBindings()
{
    const auto defaults = buttonDefaults();
    for (int32_t i = 0; i < kVirtualButtonCount; ++i) {
        InputVirtualButtonValue& v = values_[size_t(i)];
        v.clear();
        v.action0 = defaults[size_t(i)].binding0;
        v.action1 = defaults[size_t(i)].binding1;
        // clear leaves the flags alone, so they are set here explicitly.
        v.flags = defaults[size_t(i)].flags;
    }
}

void InputVirtualButton::post(int32_t slot)
{
    const std::string& name = handlers_[size_t(slot)];
    if (!name.empty())
        hooks_->postCall(name.c_str());
}

} // namespace qm

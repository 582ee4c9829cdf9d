/*
 * Exercises the scripted input backend, where the test plays the hardware: it feeds in keys,
 * motion, focus changes and unplugging, then reads devices through the ordinary Device interface.
 * Input arrives on two paths that are checked separately: buffered items, each with an offset,
 * value, time and sequence number, and the immediate state. An event scripted while a device is
 * not acquired does not enter its buffer, so tests open the device first. Failures can be scripted
 * too, by call name and optionally by device name.
 */
#include "platform/input/scripted/ScriptedInput.h"

#include "InputFixture.h"
#include "platform/input/ScanCodes.h"

#include <gtest/gtest.h>

namespace qm::input {
namespace {

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// GoogleTest builds a new fixture for each test, so attached joysticks, scripted failures and the
// clock do not carry over. The window is in a base class and so outlives the input system, which
// is a member.
class ScriptedInputTest : public ::testing::Test, public InputFixture {
protected:
    void SetUp() override { ASSERT_EQ(input.initialize(), Result::Ok); }

    std::vector<std::string> names(DeviceClass deviceClass)
    {
        std::vector<std::string> out;
        // Returning true asks for the next device, so the list is complete and in enumeration
        // order.
        EXPECT_EQ(input.enumDevices(deviceClass, [&](const DeviceInstance& d) {
            out.push_back(d.instanceName);
            return true;
        }),
                  Result::Ok);
        return out;
    }

    ScriptedInput input;
};

TEST(ScriptedInput, PickedByName)
{
    // The system lives only until the end of this statement, which is long enough for the cast to
    // check the concrete type behind the name.
    EXPECT_NE(dynamic_cast<ScriptedInput*>(createInputSystem("scripted").get()), nullptr);
    EXPECT_NE(createInputSystem("sdl"), nullptr);
    EXPECT_EQ(createInputSystem("none"), nullptr);
}

TEST(ScriptedInput, CallsBeforeInitializeAndFailedInitialize)
{
    ScriptedInput input;
    std::unique_ptr<Device> device;
    EXPECT_EQ(input.createDevice(ScriptedInput::mouse(), device), Result::NotInitialized);
    EXPECT_EQ(input.enumDevices(DeviceClass::All, [](const DeviceInstance&) { return true; }), Result::NotInitialized);
    // A scripted failure is used up by one call. The first initialize fails and leaves the system
    // uninitialized, the second does the real work, and the third finds nothing left to do.
    input.failNext("initialize", Result::OldVersion);
    EXPECT_EQ(input.initialize(), Result::OldVersion);
    EXPECT_EQ(input.initialize(), Result::Ok);
    EXPECT_EQ(input.initialize(), Result::NoEffect);
}

TEST_F(ScriptedInputTest, EnumeratesByClassAndStopsWhenAsked)
{
    input.attachJoystick("Stick");
    input.attachJoystick("Pad", devtype::Gamepad);
    // The keyboard and mouse come first, then the joysticks in the order they were attached.
    EXPECT_EQ(names(DeviceClass::All), (std::vector<std::string>{"Keyboard", "Mouse", "Stick", "Pad"}));
    EXPECT_EQ(names(DeviceClass::GameController), (std::vector<std::string>{"Stick", "Pad"}));
    EXPECT_EQ(names(DeviceClass::Pointer), (std::vector<std::string>{"Mouse"}));
    int seen = 0;
    // The callback returns true for the first device (1 < 2) and false for the second, so two of
    // the four devices are seen.
    input.enumDevices(DeviceClass::All, [&](const DeviceInstance&) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

TEST_F(ScriptedInputTest, CreateDeviceFailures)
{
    std::unique_ptr<Device> device;
    EXPECT_EQ(input.createDevice(Guid::make("NONE", 1), device), Result::DeviceNotRegistered);
    // The third argument ties the failure to one device by name. The failed creation uses it up,
    // so the mouse can be created at the end of the test.
    input.failNext("createDevice", Result::OutOfMemory, "Mouse");
    EXPECT_EQ(input.createDevice(ScriptedInput::mouse(), device), Result::OutOfMemory);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(input.createDevice(ScriptedInput::keyboard(), device), Result::Ok);
    // The pointer still holds the keyboard here, so this also covers creating a device into an
    // occupied pointer.
    EXPECT_EQ(input.createDevice(ScriptedInput::mouse(), device), Result::Ok);
}

TEST_F(ScriptedInputTest, CapabilitiesAndObjects)
{
    // The last three numbers are axes, buttons and hats, as the table below expects them back.
    const Guid stick = input.attachJoystick("Stick", devtype::Joystick, 8, 12, 1);
    struct Case {
        Guid guid;
        std::uint32_t devType, axes, buttons, povs;
    } cases[] = {
        {ScriptedInput::mouse(), 0x212, 3, 5, 0},
        {ScriptedInput::keyboard(), 0x413, 0, static_cast<std::uint32_t>(keyTable().size()), 0},
        {stick, devtype::Joystick, 8, 12, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Device> device;
        ASSERT_EQ(input.createDevice(c.guid, device), Result::Ok);
        DeviceCaps caps;
        ASSERT_EQ(device->getCapabilities(caps), Result::Ok);
        EXPECT_EQ(caps.size, 44u);
        EXPECT_TRUE(caps.flags & DeviceCaps::kAttached);
        EXPECT_EQ(caps.devType, c.devType);
        EXPECT_EQ(caps.axes, c.axes);
        EXPECT_EQ(caps.buttons, c.buttons);
        EXPECT_EQ(caps.povs, c.povs);
    }

    std::unique_ptr<Device> mouse;
    input.createDevice(ScriptedInput::mouse(), mouse);
    std::vector<DeviceObjectInstance> objects;
    EXPECT_EQ(mouse->enumObjects([&](const DeviceObjectInstance& o) {
        objects.push_back(o);
        return true;
    }),
              Result::Ok);
    // Three axes and five buttons, axes first, so button 1 is at index 3 + 1 = 4. The device
    // reports five buttons even though the mouse format has room for four.
    ASSERT_EQ(objects.size(), 8u);
    EXPECT_EQ(objects[0].type, ObjectType::XAxis);
    EXPECT_EQ(objects[2].type, ObjectType::ZAxis);
    EXPECT_EQ(objects[2].objectType, objtype::RelativeAxis | objtype::instance(2));
    EXPECT_EQ(objects[4].type, ObjectType::Button);
    EXPECT_EQ(objects[4].objectType, objtype::PushButton | objtype::instance(1));

    // Failures are matched by call and device name, so they can be set before the joystick's
    // device object exists.
    input.failNext("getCapabilities", Result::InputLost, "Stick");
    input.failNext("enumObjects", Result::Generic, "Stick");
    std::unique_ptr<Device> joystick;
    input.createDevice(stick, joystick);
    DeviceCaps caps;
    EXPECT_EQ(joystick->getCapabilities(caps), Result::InputLost);
    EXPECT_EQ(joystick->enumObjects([](const DeviceObjectInstance&) { return true; }), Result::Generic);
    EXPECT_EQ(mouse->getCapabilities(caps), Result::Ok);
}

TEST_F(ScriptedInputTest, CooperativeLevels)
{
    std::unique_ptr<Device> keyboard, mouse;
    input.createDevice(ScriptedInput::keyboard(), keyboard);
    input.createDevice(ScriptedInput::mouse(), mouse);
    // The cases pin down these rules: a level names one of exclusive and non-exclusive and also
    // one of foreground and background, and foreground needs a window while background does not.
    // Breaking them gives InvalidParam. Exclusive with background is well formed but refused as
    // Unsupported.
    struct Case {
        Device* device;
        bool withWindow;
        std::uint32_t flags;
        Result expected;
    } cases[] = {
        {mouse.get(), true, coop::Exclusive | coop::Foreground, Result::Ok},
        {keyboard.get(), true, coop::NonExclusive | coop::Foreground | coop::NoWinKey, Result::Ok},
        {keyboard.get(), false, coop::NonExclusive | coop::Background, Result::Ok},
        {keyboard.get(), false, coop::NonExclusive | coop::Foreground, Result::InvalidParam},
        {mouse.get(), true, coop::Exclusive | coop::NonExclusive | coop::Foreground, Result::InvalidParam},
        {mouse.get(), true, coop::Exclusive, Result::InvalidParam},
        {mouse.get(), true, coop::Exclusive | coop::Background, Result::Unsupported},
        {keyboard.get(), true, coop::Exclusive | coop::Background, Result::Unsupported},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.device->setCooperativeLevel(c.withWindow ? &window : nullptr, c.flags), c.expected) << c.flags;
}

TEST_F(ScriptedInputTest, AcquireNeedsAFormatAndFreezesTheSetup)
{
    std::unique_ptr<Device> device;
    input.createDevice(ScriptedInput::keyboard(), device);
    // A device without a data format cannot be acquired, since there would be no layout to report
    // its data in.
    EXPECT_EQ(device->acquire(), Result::InvalidParam);
    EXPECT_EQ(device->setDataFormat(DataFormat::None), Result::InvalidParam);
    EXPECT_EQ(device->setDataFormat(DataFormat::Keyboard), Result::Ok);
    EXPECT_EQ(device->acquire(), Result::Ok);
    EXPECT_EQ(device->acquire(), Result::NoEffect);
    // Refused even though the format is the one already set: setup calls are closed while the
    // device is acquired.
    EXPECT_EQ(device->setDataFormat(DataFormat::Keyboard), Result::Acquired);
    EXPECT_EQ(device->setBufferSize(40), Result::Acquired);
    // Starts at a value other than 0 to show that a failing read still resets the count.
    std::uint32_t count = 7;
    std::vector<DeviceObjectData> items(4);
    // No buffer size has been accepted yet, so buffered reading fails although the device is
    // acquired.
    EXPECT_EQ(device->getDeviceData(items, count), Result::NotBuffered);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(device->unacquire(), Result::Ok);
    EXPECT_EQ(device->unacquire(), Result::NoEffect);
    EXPECT_EQ(device->setBufferSize(40), Result::Ok);
    // The buffer exists now, so what fails this time is the missing acquisition.
    EXPECT_EQ(device->getDeviceData(items, count), Result::NotAcquired);
    EXPECT_EQ(device->poll(), Result::NotAcquired);
}

TEST_F(ScriptedInputTest, KeyboardDataInOrderWithTimesAndSequence)
{
    input.keyDown(scan::W); // before acquisition: lost
    auto keyboard = open(input, ScriptedInput::keyboard(), DataFormat::Keyboard);
    input.setTime(1000);
    input.keyDown(scan::A);
    input.advance(16);
    input.keyDown(scan::KeypadEnter);
    input.keyUp(scan::A);
    EXPECT_EQ(keyboard->poll(), Result::NoEffect); // not a polled device

    Result result;
    const auto data = read(*keyboard, &result);
    EXPECT_EQ(result, Result::Ok);
    // In the keyboard format the offset is the scan code itself, 0x80 means pressed and 0 means
    // released.
    EXPECT_EQ(pairs(data), (Pairs{{30, 0x80}, {156, 0x80}, {30, 0}}));
    // The first press happened at 1000 and the later two events at 1000 + 16 = 1016. Those two
    // share a time, so only the sequence number tells their order.
    EXPECT_EQ(data[0].timeStamp, 1000u);
    EXPECT_EQ(data[2].timeStamp, 1016u);
    EXPECT_LT(data[0].sequence, data[1].sequence);
    EXPECT_LT(data[1].sequence, data[2].sequence);
    EXPECT_TRUE(read(*keyboard).empty()); // taken out of the buffer

    // The state does not depend on the buffer: that is empty by now, yet Enter still reads as
    // held.
    KeyboardState state;
    ASSERT_EQ(keyboard->getDeviceState(state), Result::Ok);
    EXPECT_EQ(state.keys[scan::KeypadEnter], 0x80);
    EXPECT_EQ(state.keys[scan::A], 0);
    // The state structure has to fit the format that was set, so a mouse state is refused for
    // keyboard data.
    MouseState wrong;
    EXPECT_EQ(keyboard->getDeviceState(wrong), Result::InvalidParam);
}

TEST_F(ScriptedInputTest, MouseMotionWheelAndButtons)
{
    auto mouse = open(input, ScriptedInput::mouse(), DataFormat::Mouse, coop::Exclusive | coop::Foreground);
    input.mouseMove(5, -3);
    input.mouseMove(0, 7);
    input.mouseWheel(-240);
    input.mouseButton(0, true);
    input.mouseButton(3, true);
    input.mouseButton(4, true); // beyond the four buttons of the mouse format
    const auto data = read(*mouse);
    // Each axis that moved gives one item, so (5, -3) makes two and (0, 7) only one. Negative
    // amounts travel as two's complement in the unsigned value. Button 3 lands at 12 + 3 = 15, and
    // button 4 has no offset and leaves no item.
    EXPECT_EQ(pairs(data), (Pairs{{0, 5}, {4, std::uint32_t(-3)}, {4, 7}, {8, std::uint32_t(-240)}, {12, 0x80}, {15, 0x80}}));
    EXPECT_EQ(data[0].sequence, data[1].sequence); // one motion event
    EXPECT_NE(data[1].sequence, data[2].sequence);

    // Reading the buffer did not use up the motion: the state still sums y to -3 + 7 = 4.
    MouseState state;
    ASSERT_EQ(mouse->getDeviceState(state), Result::Ok);
    EXPECT_EQ(state.x, 5);
    EXPECT_EQ(state.y, 4);
    EXPECT_EQ(state.z, -240);
    EXPECT_EQ(state.buttons, (std::array<std::uint8_t, 4>{0x80, 0, 0, 0x80}));
    input.mouseMove(2, 0);
    ASSERT_EQ(mouse->getDeviceState(state), Result::Ok); // motion since the last read
    // This is 2 and not 5 + 2 = 7, because reading the state starts the axis sums again. Buttons
    // are levels rather than sums, so button 0 stays down.
    EXPECT_EQ(state.x, 2);
    EXPECT_EQ(state.y, 0);
    EXPECT_EQ(state.buttons[0], 0x80);
}

// The state's motion sum wraps like the platform's 32-bit field when no one reads it.
TEST_F(ScriptedInputTest, MotionSumWrapsWithoutOverflow)
{
    auto mouse = open(input, ScriptedInput::mouse(), DataFormat::Mouse, coop::Exclusive | coop::Foreground);
    input.mouseMove(INT32_MAX, 0);
    input.mouseMove(2, 0);
    MouseState state;
    ASSERT_EQ(mouse->getDeviceState(state), Result::Ok);
    // 0x7FFFFFFF + 2 is 0x80000001, which is INT32_MIN + 1 as a signed value. A plain signed
    // addition would be undefined behaviour here, so the sum has to be formed in unsigned
    // arithmetic.
    EXPECT_EQ(state.x, INT32_MIN + 1);
}

TEST_F(ScriptedInputTest, FullBufferKeepsTheOldestAndReportsOverflowOnce)
{
    // Set up by hand because open() asks for 40 entries, too many to fill with five keys.
    std::unique_ptr<Device> keyboard;
    input.createDevice(ScriptedInput::keyboard(), keyboard);
    keyboard->setDataFormat(DataFormat::Keyboard);
    keyboard->setBufferSize(3);
    keyboard->acquire();
    // Five presses meet three places: the first three stay in the buffer and the last two are
    // dropped.
    for (std::uint8_t code = scan::Digit1; code < scan::Digit1 + 5; ++code)
        input.keyDown(code);

    std::vector<DeviceObjectData> items(2);
    std::uint32_t count = 0;
    // The overflow is reported together with data, not instead of it. Two of the three kept items
    // are delivered now, and the third comes with the next read, which reports Ok again.
    EXPECT_EQ(keyboard->getDeviceData(items, count), BufferOverflow);
    EXPECT_EQ(count, 2u); // no more than the caller's room
    EXPECT_EQ(items[1].offset, scan::Digit1 + 1u);
    Result result;
    EXPECT_EQ(pairs(read(*keyboard, &result)), (Pairs{{scan::Digit1 + 2u, 0x80}}));
    EXPECT_EQ(result, Result::Ok);
}

TEST_F(ScriptedInputTest, LosingTheFocusTakesForegroundDevices)
{
    // Two devices on the same keyboard that differ only in level, so the focus change must affect
    // one and leave the other working.
    auto foreground = open(input, ScriptedInput::keyboard(), DataFormat::Keyboard);
    auto background = open(input, ScriptedInput::keyboard(), DataFormat::Keyboard,
                           coop::NonExclusive | coop::Background);
    input.setFocus(false);
    input.keyDown(scan::Space);
    Result result;
    EXPECT_TRUE(read(*foreground, &result).empty());
    EXPECT_EQ(result, Result::InputLost);
    // The loss is announced once. From then on the device is simply not acquired, until the client
    // acquires it again.
    read(*foreground, &result);
    EXPECT_EQ(result, Result::NotAcquired);
    EXPECT_EQ(foreground->acquire(), Result::OtherAppHasPriority);
    EXPECT_EQ(pairs(read(*background)), (Pairs{{scan::Space, 0x80}}));

    input.setFocus(true);
    EXPECT_EQ(foreground->acquire(), Result::Ok);
    KeyboardState state;
    // The press happened while this device was lost, so acquiring has to pick up keys that are
    // already down, not just later changes.
    ASSERT_EQ(foreground->getDeviceState(state), Result::Ok);
    EXPECT_EQ(state.keys[scan::Space], 0x80); // held through the loss
}

TEST_F(ScriptedInputTest, ExclusiveMouseIsHeldWhileAcquired)
{
    auto mouse = open(input, ScriptedInput::mouse(), DataFormat::Mouse, coop::Exclusive | coop::Foreground);
    EXPECT_TRUE(input.mouseGrabbed());
    input.setFocus(false);
    EXPECT_FALSE(input.mouseGrabbed());
    // The focus loss ended the acquisition, so the device has to be acquired again to get its hold
    // on the mouse back.
    input.setFocus(true);
    mouse->acquire();
    EXPECT_TRUE(input.mouseGrabbed());
    // Destroying an acquired device must let go of the mouse, or it would stay grabbed with no
    // owner.
    mouse.reset();
    EXPECT_FALSE(input.mouseGrabbed());
    auto shared = open(input, ScriptedInput::mouse(), DataFormat::Mouse);
    EXPECT_FALSE(input.mouseGrabbed());
}

TEST_F(ScriptedInputTest, TranscriptOfAnOpening)
{
    // Drops whatever SetUp has recorded, so that the text compared below begins with the device's
    // creation.
    input.clearTranscript();
    auto mouse = open(input, ScriptedInput::mouse(), DataFormat::Mouse, coop::Exclusive | coop::Foreground);
    input.setFocus(false);
    mouse.reset();
    // Side effects come before the line of the call that causes them, so the grab precedes the
    // acquire result. The loss is recorded as soon as the focus goes, without a read. As the mouse
    // is already released by then, destroying the device adds no second release of the grab.
    EXPECT_EQ(input.transcriptText(), "createDevice Mouse -> OK\n"
                                      "Mouse.setCooperativeLevel EXCLUSIVE|FOREGROUND -> OK\n"
                                      "Mouse.setDataFormat mouse -> OK\n"
                                      "Mouse.setBufferSize 40 -> OK\n"
                                      "mouse grabbed\n"
                                      "Mouse.acquire -> OK\n"
                                      "focus lost\n"
                                      "mouse released\n"
                                      "Mouse.lost -> INPUTLOST\n"
                                      "Mouse.release -> OK\n");
}

TEST_F(ScriptedInputTest, JoystickAxesHatsAndButtons)
{
    const Guid stick = input.attachJoystick("Stick", devtype::Joystick, 7, 4, 1);
    auto joystick = open(input, stick, DataFormat::Joystick);
    EXPECT_EQ(joystick->poll(), Result::Ok);
    JoystickState state;
    ASSERT_EQ(joystick->getDeviceState(state), Result::Ok);
    // Before any event an axis rests midway between the extremes 0 and 65535 used below, and a
    // centred hat reads as all bits set, since 0 would be a direction.
    EXPECT_EQ(state.x, 32768);
    EXPECT_EQ(state.sliders[0], 32768);
    EXPECT_EQ(state.povs[0], 0xFFFFFFFFu);

    input.joystickAxis(stick, ObjectType::XAxis, 0);
    input.joystickAxis(stick, ObjectType::Slider, 65535);
    input.joystickPov(stick, 0, 9000);
    input.joystickButton(stick, 3, true);
    // Offsets follow the joystick format: the first slider at 24, the first hat at 32, and button
    // 3 at 48 + 3 = 51.
    EXPECT_EQ(pairs(read(*joystick)), (Pairs{{0, 0}, {24, 65535}, {32, 9000}, {51, 0x80}}));
    ASSERT_EQ(joystick->getDeviceState(state), Result::Ok);
    // The second read is the one checked: the hat still at 9000 shows that reading does not reset
    // the state.
    ASSERT_EQ(joystick->getDeviceState(state), Result::Ok);
    EXPECT_EQ(state.x, 0); // absolute axes keep their position between reads
    EXPECT_EQ(state.povs[0], 9000u);
    EXPECT_EQ(state.buttons[3], 0x80);

    // A game controller opened with the mouse format reports what that format places.
    auto asMouse = open(input, stick, DataFormat::Mouse);
    input.joystickAxis(stick, ObjectType::YAxis, 100);
    input.joystickButton(stick, 1, true);
    // Y is at offset 4 and button 1 at 12 + 1 = 13. The axis value stays absolute: it is 100, not
    // the distance from the resting position.
    EXPECT_EQ(pairs(read(*asMouse)), (Pairs{{4, 100}, {13, 0x80}}));
}

TEST_F(ScriptedInputTest, UnpluggedDeviceCannotComeBack)
{
    const Guid stick = input.attachJoystick("Stick");
    auto joystick = open(input, stick, DataFormat::Joystick);
    input.detach(stick);
    Result result;
    // Unplugging is first seen as an ordinary loss. Only the attempt to acquire again tells it
    // apart from a lost focus.
    read(*joystick, &result);
    EXPECT_EQ(result, Result::InputLost);
    EXPECT_EQ(joystick->acquire(), Result::Unplugged);
    EXPECT_EQ(names(DeviceClass::GameController), std::vector<std::string>{});
}

TEST_F(ScriptedInputTest, DevicesOutliveTheSystem)
{
    // A separate system, because the fixture's own member cannot be destroyed in the middle of a
    // test.
    auto input2 = std::make_unique<ScriptedInput>();
    input2->initialize();
    auto mouse = open(*input2, ScriptedInput::mouse(), DataFormat::Mouse, coop::Exclusive | coop::Foreground);
    // Destroying the system first is allowed. Its devices then behave as if unplugged, so a device
    // must not count on the system being alive when it is called.
    input2.reset();
    Result result;
    read(*mouse, &result);
    EXPECT_EQ(result, Result::InputLost);
    EXPECT_EQ(mouse->acquire(), Result::Unplugged);
}

} // namespace
} // namespace qm::input

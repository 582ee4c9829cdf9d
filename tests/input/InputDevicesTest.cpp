/*
 * Runs the input manager on a scripted backend to pin down which devices are opened, what is
 * logged when opening fails, and how buffered events travel to the cursor and the script handlers.
 * Backend changes such as attach, detach and failNext come before start(), because the device list
 * is built there. After that a frame polls the devices, and a button transition read in one frame
 * is handled in a later one. The error texts are looked up directly, without a manager.
 */
#include "InputTestFixture.h"

#include "input/DirectInputErrorText.h"
#include "input/InputDeviceSet.h"
#include "platform/input/ScanCodes.h"

#include <chrono>

namespace qm::test {
namespace {

using input::Result;

TEST_F(InputTest, KeyboardAndMouseAreFoundInOrder)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(logged("Found input devices:"));
    EXPECT_TRUE(logged("0: [Keyboard]"));
    EXPECT_TRUE(logged("1: [Mouse]"));
}

struct ControllerCase {
    uint32_t type;
    bool kept;
};

// Gamepads and wheels have no data format; types the table lacks (flight sticks) open as
// joysticks rather than with the mouse's format.
TEST_F(InputTest, GameControllersByType)
{
    // The pads are named by the decimal type, so 0x14 attaches as Pad20 and 0x17 as Pad23; the
    // names expected below follow from that.
    const ControllerCase cases[] = {{0x14, true}, {0x15, false}, {0x16, false}, {0x17, true}};
    for (const ControllerCase& c : cases)
        system->attachJoystick("Pad" + std::to_string(c.type), c.type, 2, 8);
    ASSERT_TRUE(start());
    std::vector<std::string> names;
    for (const InputDevice& d : manager.devices().devices())
        names.push_back(d.name());
    EXPECT_EQ(names, (std::vector<std::string>{"Keyboard", "Mouse", "Pad20", "Pad23"}));
    // Refused devices take no place in the list: after Keyboard, Mouse and Pad20, index 3 is
    // Pad23.
    EXPECT_EQ(manager.devices().devices()[3].kind(), InputDeviceKind::Joystick);
    EXPECT_TRUE(logged("Ca't set data format for device [Pad21]"));
    EXPECT_TRUE(logged("Ca't set data format for device [Pad22]"));
}

TEST_F(InputTest, NoDeviceFailsTheStart)
{
    system->detach(input::ScriptedInput::keyboard());
    system->detach(input::ScriptedInput::mouse());
    EXPECT_FALSE(start());
    EXPECT_TRUE(logged("No supported input devices found."));
}

TEST_F(InputTest, AFailedCreationCostsOnlyThatDevice)
{
    // The failure is armed for the named device before start() creates it. The mouse still opens,
    // so the start succeeds and the mouse moves up to index 0.
    system->failNext("createDevice", Result::OutOfMemory, "Keyboard");
    ASSERT_TRUE(start());
    EXPECT_TRUE(logged("Can't create device [Keyboard]. Reason: [The DirectInput subsystem couldn't allocate "
                       "sufficient memory to complete the call.]"));
    EXPECT_TRUE(logged("Can't initialize input device [Keyboard]"));
    EXPECT_TRUE(logged("0: [Mouse]"));
}

TEST_F(InputTest, FailedCapabilitiesAndBufferDropTheDevice)
{
    system->failNext("getCapabilities", Result::Generic, "Keyboard");
    system->failNext("setBufferSize", Result::InvalidParam, "Mouse");
    // Keyboard and mouse are lost at different steps, so the stick is what keeps the start from
    // ending with no device.
    system->attachJoystick("Stick");
    ASSERT_TRUE(start());
    EXPECT_TRUE(logged("Cannot get device [Keyboard] capabality. Reason: [Unknown Error]"));
    EXPECT_TRUE(logged("Can't set input device [Mouse] buffer size"));
    EXPECT_EQ(manager.devices().devices().size(), 1u);
}

TEST_F(InputTest, ReleaseLogsEveryDeviceOnceWithResourceLog)
{
    manager.setResourceLog(true);
    ASSERT_TRUE(start());
    manager.shutdown();
    // The second call must find nothing left to release; a repeated release would raise the counts
    // below to 2.
    manager.shutdown();
    const auto texts = logTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Release device [Keyboard]"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Release device [Mouse]"), 1);
}

TEST(DirectInputErrorText, EveryRowOfTheTable)
{
    const std::pair<uint32_t, const char*> rows[] = {
        {0x0000000B, "The action map was applied to the device, but the settings could not be saved"},
        {0x00000013, "A SUCCESS code indicating that settings cannot be modified"},
        {0x80004002, "The specified interface is not supported by the object. This value is equal to the "
                     "E_NOINTERFACE standard COM return value"},
        {0x80004003, "An invalid pointer, usually NULL, was passed as a parameter."},
        {0x80040154, "The device or device instance is not registered with Microsoft\xC2\xAE DirectInput"},
        {0x80040207, "The device is not buffered. Set the DIPROP_BUFFERSIZE property to enable buffering."},
        {0x80070005, "Another application has a higher priority level, preventing this call from succeeding"},
        {0x8007000E, "The DirectInput subsystem couldn't allocate sufficient memory to complete the call."},
        {0x80070015, "The object has not been initialized"},
        {0x80070057, "An invalid parameter was passed to the returning function, or the object was not in a "
                     "state that permitted the function to be called"},
        {0x800700AA, "The operation cannot be performed while the device is acquired"},
        {0x80004005, "Unknown Error"},
    };
    // Capturing starts before the lookups, so the empty log shows that no row of the table writes
    // a message.
    LogCapture log;
    for (const auto& [code, text] : rows)
        EXPECT_STREQ(directInputErrorText(code), text) << std::hex << code;
    EXPECT_TRUE(log.texts().empty());
    // These two codes return the general text too, but their specific reason goes to the log, in
    // the order of the calls.
    EXPECT_STREQ(directInputErrorText(0x8007047E), "Unknown Error");
    EXPECT_STREQ(directInputErrorText(0x80070481), "Unknown Error");
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{
                  "Cannot initialize DirectInput8: The application requires a newer version of DirectInput",
                  "Cannot initialize DirectInput8: The application was written for an unsupported prerelease "
                  "version of DirectInput"}));
}

// Digits 1..0: KEY_1 is code 47.
TEST_F(InputTest, TenTransitionsReadInOneFrameReachTheHandlerOneAFrame)
{
    ASSERT_TRUE(start());
    nameAllHandlers();
    frame(); // acquires the devices
    // Five down and up pairs make the ten transitions. They queue up between two frames, so a
    // single poll picks them all up.
    for (uint8_t i = 0; i < 5; ++i) {
        system->keyDown(uint8_t(input::scan::Digit1 + i));
        system->keyUp(uint8_t(input::scan::Digit1 + i));
    }
    frame(); // reads all ten
    EXPECT_TRUE(posted().empty());
    std::vector<std::vector<std::string>> perFrame;
    for (int i = 0; i < 10; ++i) {
        // Clearing first makes entry i hold just that frame's calls: entry 0 handles the down of
        // KEY_1 and posts nothing, entry 1 handles its up and posts onHot1.
        clearPosted();
        frame();
        perFrame.push_back(posted());
    }
    // Hot keys post at key-up (flag 2): every second frame, in order.
    const std::vector<std::vector<std::string>> expected = {
        {}, {"onHot1"}, {}, {"onHot2"}, {}, {"onHot3"}, {}, {"onHot4"}, {}, {"onHot5"}};
    EXPECT_EQ(perFrame, expected);
}

TEST_F(InputTest, MouseMotionAboveAThousandIsIgnored)
{
    ASSERT_TRUE(start());
    setMode(3); // DialogCursor: the cursor moves
    frame();
    system->mouseMove(1001, 0);
    frame();
    EXPECT_FLOAT_EQ(devices->cursor.x, 100.0f);
    // The limit holds for each axis alone: x takes 1000 counts times 0.8, so 100 + 800 = 900,
    // while y drops its -1001 and stays at 100.
    system->mouseMove(1000, -1001);
    frame();
    EXPECT_FLOAT_EQ(devices->cursor.x, 900.0f);
    EXPECT_FLOAT_EQ(devices->cursor.y, 100.0f);
}

TEST_F(InputTest, MouseButtonFiveNeverFires)
{
    ASSERT_TRUE(start());
    devices->button.value(btn::Action).action0 = 10; // MBTN4
    nameAllHandlers();
    frame();
    system->mouseButton(4, true);
    // Three frames leave room for the press to be read in one and handled in the next, so the
    // empty list is not a matter of too few frames.
    frames(3);
    EXPECT_TRUE(posted().empty());
}

TEST_F(InputTest, AFlushWaitsThenDropsWhatWasRead)
{
    std::vector<std::chrono::milliseconds> waits;
    // The sleeper records the wait instead of spending it. It is set before start(), so a wait
    // requested during the start would show up in the list as well.
    manager.devices().setSleeper([&](std::chrono::milliseconds wait) { waits.push_back(wait); });
    ASSERT_TRUE(start());
    nameAllHandlers();
    frame();
    system->keyDown(input::scan::F1);
    system->keyUp(input::scan::F1);
    // Both F1 transitions are still queued here, as no frame has run since. F1 is bound by default
    // and its handler has a name, so a transition that outlived the flush could post within the
    // next frames.
    manager.resetAll(time);
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(100)});
    frames(3);
    EXPECT_TRUE(posted().empty());
}

} // namespace
} // namespace qm::test

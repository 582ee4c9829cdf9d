/*
 * Drives the SDL backend without real hardware: events are pushed into SDL's queue, and the tests
 * check what acquired devices report after translation to scan codes, button numbers and wheel
 * amounts. Devices are opened and read with the same helpers as for the scripted backend, so the
 * same format offsets apply. A test that reads a device either opens it at the background level or
 * pushes a focus event first, so the result does not depend on the desktop's real focus.
 */
#include "platform/input/sdl/SdlInput.h"

#include "InputFixture.h"
#include "platform/input/ScanCodes.h"
#include "platform/input/sdl/SdlEventPusher.h"

#include <gtest/gtest.h>

#include <thread>

namespace qm::input {
namespace {

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// SDL numbers its scancodes by HID usage, which differs from the scan codes devices report: usage
// 4 arrives as scan::A, at offset 30.
constexpr std::uint32_t kHidA = 4;
constexpr std::uint32_t kHidRightControl = 228;

// Events pushed into SDL's queue reach the devices through the backend's watch.
class SdlInputTest : public ::testing::Test, public InputFixture {
protected:
    void SetUp() override { ASSERT_EQ(input.initialize(), Result::Ok); }

    SdlInput input;
};

TEST_F(SdlInputTest, ListsTheSystemKeyboardAndMouse)
{
    std::vector<std::uint32_t> types;
    input.enumDevices(DeviceClass::All, [&](const DeviceInstance& d) {
        types.push_back(d.devType & 0xFF);
        return true;
    });
    // Game controllers on the machine may add entries, so only a minimum is required. ASSERT
    // protects the indexing below.
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0], devtype::Keyboard);
    EXPECT_EQ(types[1], devtype::Mouse);
}

TEST_F(SdlInputTest, KeysArriveByScanCodeWithoutRepeats)
{
    const Guid keyboardGuid = DeviceDescription::systemKeyboardGuid();
    auto keyboard = open(input, keyboardGuid, DataFormat::Keyboard, coop::NonExclusive | coop::Background);
    ASSERT_TRUE(sdlpush::key(kHidA, true));
    // The extra argument marks an automatic repeat, which must leave no item: four pushes give
    // three pairs.
    ASSERT_TRUE(sdlpush::key(kHidA, true, true));
    ASSERT_TRUE(sdlpush::key(kHidRightControl, true));
    ASSERT_TRUE(sdlpush::key(kHidA, false));
    EXPECT_EQ(pairs(read(*keyboard)), (Pairs{{scan::A, 0x80}, {scan::RightControl, 0x80}, {scan::A, 0}}));
    KeyboardState state;
    ASSERT_EQ(keyboard->getDeviceState(state), Result::Ok);
    EXPECT_EQ(state.keys[scan::RightControl], 0x80);
}

TEST_F(SdlInputTest, MouseMotionButtonsAndWheel)
{
    const Guid mouseGuid = DeviceDescription::systemMouseGuid();
    auto mouse = open(input, mouseGuid, DataFormat::Mouse, coop::NonExclusive | coop::Background);
    sdlpush::mouseMotion(5, -3);
    // SDL counts left, middle, right as 1, 2, 3, while the device's order is left, right, middle.
    // SDL button 3 therefore lands at 12 + 1 = 13 and button 2 at 12 + 2 = 14.
    sdlpush::mouseButton(3, true); // right: the device's second button
    sdlpush::mouseButton(2, true); // middle: the third
    // One wheel step counts as 120, so half a step back gives -60.
    sdlpush::mouseWheel(1.0f);
    sdlpush::mouseWheel(-0.5f);
    EXPECT_EQ(pairs(read(*mouse)),
              (Pairs{{0, 5}, {4, std::uint32_t(-3)}, {13, 0x80}, {14, 0x80}, {8, 120}, {8, std::uint32_t(-60)}}));
}

TEST_F(SdlInputTest, ForegroundDevicesFollowTheWindowFocus)
{
    const Guid keyboardGuid = DeviceDescription::systemKeyboardGuid();
    std::unique_ptr<Device> keyboard;
    // Not done through open(), which expects acquire to succeed, while here the first attempt has
    // to fail.
    ASSERT_EQ(input.createDevice(keyboardGuid, keyboard), Result::Ok);
    keyboard->setCooperativeLevel(&window, coop::NonExclusive | coop::Foreground);
    keyboard->setDataFormat(DataFormat::Keyboard);
    keyboard->setBufferSize(40);
    sdlpush::focus(false);
    EXPECT_EQ(keyboard->acquire(), Result::OtherAppHasPriority);
    sdlpush::focus(true);
    EXPECT_EQ(keyboard->acquire(), Result::Ok);
    sdlpush::key(kHidA, true);
    EXPECT_EQ(pairs(read(*keyboard)), (Pairs{{scan::A, 0x80}}));
    sdlpush::focus(false);
    Result result;
    read(*keyboard, &result);
    EXPECT_EQ(result, Result::InputLost);
}

// SDL calls the watch on the thread that queues an event; such events wait for the
// next read on the main thread, while the main thread goes on reading.
TEST_F(SdlInputTest, EventsQueuedOnAnotherThreadArriveAtTheNextRead)
{
    const Guid mouseGuid = DeviceDescription::systemMouseGuid();
    auto mouse = open(input, mouseGuid, DataFormat::Mouse, coop::NonExclusive | coop::Background);
    // Each motion gives one item because y does not change. Thirty fit in the 40 entries that
    // open() asks for, so nothing is dropped however late the reads come.
    constexpr int kMotions = 30;
    std::thread other([] {
        for (int i = 0; i < kMotions; ++i)
            sdlpush::mouseMotion(1, 0);
    });
    std::int64_t sum = 0;
    std::size_t items = 0;
    auto take = [&] {
        for (const DeviceObjectData& d : read(*mouse)) {
            sum += static_cast<std::int32_t>(d.data);
            ++items;
        }
    };
    // Bounded so that the test ends even if no events arrive. The loop only makes overlapping
    // reads likely; the final totals must hold for any interleaving.
    for (int spin = 0; spin < 100000 && items < kMotions / 2; ++spin)
        take(); // reads race the other thread's pushes
    // After the join every push has been made, so one more read must bring in the remainder.
    other.join();
    take();
    EXPECT_EQ(items, std::size_t(kMotions));
    EXPECT_EQ(sum, kMotions);
}

// The main window takes every event off SDL's queue; the devices still get theirs.
TEST_F(SdlInputTest, DataArriveWhileTheWindowDrainsTheQueue)
{
    ASSERT_TRUE(window.create("GameDirect3D", "Loading...", 320, 240, false)) << os::MainWindow::lastError();
    const Guid mouseGuid = DeviceDescription::systemMouseGuid();
    sdlpush::focus(true);
    auto mouse = open(input, mouseGuid, DataFormat::Mouse, coop::Exclusive | coop::Foreground);
    sdlpush::mouseButton(1, true);
    os::WindowEvent event;
    while (window.pollEvent(event)) {
    }
    EXPECT_EQ(pairs(read(*mouse)), (Pairs{{12, 0x80}}));
    // The device holds the mouse exclusively on behalf of this window, so it lets go before the
    // window is destroyed.
    EXPECT_EQ(mouse->unacquire(), Result::Ok);
    window.destroy();
}

} // namespace
} // namespace qm::input

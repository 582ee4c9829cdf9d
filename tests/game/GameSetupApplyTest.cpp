// The change check, the live settings and cancel.
#include "GameSetupFixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

namespace qm::test {
namespace {

using GameSetupApply = GameSetupFixture;

// The ramp entry the device builds for a gamma.
uint16_t rampAt(size_t i, float gamma)
{
    // Gamma 0 gives exponent 1, a straight ramp with entry 128 at 32896. Gamma 0.25 gives exponent
    // 0.5 and lifts the same entry to about 46431. From gamma 0.45 upwards the exponent stays at
    // 0.1, which keeps it from reaching zero or going negative.
    const double exponent = std::max(1.0 - 2.0 * double(gamma), 0.1);
    return uint16_t(std::pow(double(i) / 255.0, exponent) * 65535.0);
}

TEST_F(GameSetupApply, ChangeCheckSetsTheFlagsAndApplyAnswersWhetherNoRestartIsNeeded)
{
    struct Case {
        const char* name;
        // Gets both records because the answer for details depends on the old value as well as the
        // new one.
        std::function<void(VideoSettings& applied, VideoSettings& edited)> change;
        uint32_t flags;
    };
    // Flags of 0 mean the change can take effect at once. For details it is the step to or from 0
    // that needs a restart: 1 to 2 gives 0, while 0 to 1 and 2 to 0 give 3. A new case with flags
    // must set a value that differs from the starting one, since the check compares the two
    // records.
    const Case cases[] = {
        {"texture", [](VideoSettings&, VideoSettings& e) { e.texture = 2; }, 0},
        {"water", [](VideoSettings&, VideoSettings& e) { e.water = 0; }, 0},
        {"waterReflection", [](VideoSettings&, VideoSettings& e) { e.waterReflection = 1; }, 0},
        {"shadows", [](VideoSettings&, VideoSettings& e) { e.shadows = 2; }, 0},
        {"gamma", [](VideoSettings&, VideoSettings& e) { e.gamma = 0.3f; }, 0},
        {"pp", [](VideoSettings&, VideoSettings& e) { e.pp_depth = e.pp_bloom = 1; }, 0},
        {"frequency", [](VideoSettings&, VideoSettings& e) { e.frequency = 3; }, 0},
        {"sprite", [](VideoSettings&, VideoSettings& e) { e.sprite = 0; }, 0},
        {"details 1 to 2", [](VideoSettings& a, VideoSettings& e) { a.details = 1, e.details = 2; }, 0},
        {"details 0 to 1", [](VideoSettings& a, VideoSettings& e) { a.details = 0, e.details = 1; }, 3},
        {"details 2 to 0", [](VideoSettings& a, VideoSettings& e) { a.details = 2, e.details = 0; }, 3},
        {"nmap", [](VideoSettings&, VideoSettings& e) { e.nmap = 2; }, 2},
        {"quality", [](VideoSettings&, VideoSettings& e) { e.quality = 0; }, 2},
        {"windowMode", [](VideoSettings&, VideoSettings& e) { e.windowMode = true; }, 3},
        {"res_width", [](VideoSettings&, VideoSettings& e) { e.res_width = 800; }, 3},
        {"res_height", [](VideoSettings&, VideoSettings& e) { e.res_height = 600; }, 3},
        {"adapter", [](VideoSettings&, VideoSettings& e) { e.adapter = 1; }, 3},
        {"bits", [](VideoSettings&, VideoSettings& e) { e.bits = 0; }, 3},
        {"aa", [](VideoSettings&, VideoSettings& e) { e.aa = 1; }, 3},
        {"vSync", [](VideoSettings&, VideoSettings& e) { e.vSync = 2; }, 3},
    };
    setup.init(true);
    // Each case begins from this copy, so the changes of one do not add to the next.
    const GameOptions start = setup.applied();
    for (const Case& c : cases) {
        GameOptions applied = start, edited = start;
        edited.changeFlags = 5; // whatever the last check left
        c.change(applied.video, edited.video);
        setup.applied() = applied;
        setup.edited() = edited;
        EXPECT_EQ(setup.apply(), c.flags == 0) << c.name;
        EXPECT_EQ(setup.edited().changeFlags, c.flags) << c.name;
        // Saved all the same, flags included, for the next start.
        EXPECT_TRUE(setup.applied() == setup.edited()) << c.name;
        // Starts from the old values and loads over them, so a changed option that did not reach
        // the configuration shows up as its old value.
        VideoSettings saved = start.video;
        saved.load(config, "video");
        EXPECT_EQ(saved, edited.video) << c.name;
    }
}

TEST_F(GameSetupApply, LiveSettingsReachTheDeviceWhileEditedAndCancelPutsThemBack)
{
    setup.init(true);
    const VideoSettings before = device->current();
    // These two starting values are asserted because the checks further down would prove nothing
    // if gamma or post-processing were already on.
    ASSERT_EQ(before.gamma, 0.0f);
    ASSERT_FALSE(device->postProcessing());
    VideoSettings& e = setup.edited().video;
    e.gamma = 0.25f;
    e.water = 0;
    e.waterReflection = 1;
    e.shadows = 2;
    e.texture = 2;
    e.pp_bloom = 1;
    e.res_width = 800; // waits for the next start
    e.nmap = 0;
    setup.applyRender();

    // Row 1 holds the edited settings and row 0 the applied ones. Only the live options may have
    // moved: res_width and nmap were edited too but need a restart, so they must still equal the
    // values from before.
    const VideoSettings& row = device->row(1);
    EXPECT_EQ(row.gamma, 0.25f);
    EXPECT_EQ(row.water, 0);
    EXPECT_EQ(row.waterReflection, 1);
    EXPECT_EQ(row.shadows, 2);
    EXPECT_EQ(row.texture, 2);
    EXPECT_EQ(row.pp_bloom, 1);
    EXPECT_EQ(row.res_width, before.res_width);
    EXPECT_EQ(row.nmap, before.nmap);
    EXPECT_EQ(device->row(0).gamma, 0.0f); // the applied record's
    EXPECT_TRUE(device->postProcessing());
    EXPECT_EQ(device->anisotropy(), 16u); // the card's maximum, for "max"
    EXPECT_EQ(device->gammaRamp().red[128], rampAt(128, 0.25f));
    // applyRender() is a preview: it changes the device and leaves the file alone.
    EXPECT_FALSE(std::filesystem::exists(folder.native("setup.ini")));

    // Undoing covers the edited record, the device's settings, post-processing and the gamma ramp.
    // It also writes setup.ini, which did not exist a moment ago and now holds the applied gamma
    // of 0.00.
    setup.cancel();
    EXPECT_TRUE(setup.edited() == setup.applied());
    EXPECT_EQ(device->current(), before);
    EXPECT_FALSE(device->postProcessing());
    EXPECT_EQ(device->gammaRamp().red[128], rampAt(128, 0.0f));
    EXPECT_NE(setupIni().find("gamma           = 0.00\n"), std::string::npos);
}

// The false from apply() asks for a restart but does not reject the change: the applied record and
// setup.ini already have the new size, while the device keeps the old one.
TEST_F(GameSetupApply, ApplyCommitsTheDisplaySettingsForTheNextStartOnly)
{
    setup.init(true);
    const VideoSettings before = device->current();
    setup.edited().video.res_width = 800;
    setup.edited().video.res_height = 600;
    EXPECT_FALSE(setup.apply());
    EXPECT_EQ(device->current().res_width, before.res_width);
    EXPECT_EQ(setup.applied().video.res_width, 800);
    EXPECT_NE(setupIni().find("res_width       = 800\n"), std::string::npos);
}

TEST_F(GameSetupApply, VolumesReachTheSoundSystemAtOnceKeepingTheScriptsGains)
{
    setup.init(true);
    // Set on the sound system directly, as a running script would. Applying the options may
    // replace the user volumes but must leave this gain as it is, so copying the whole record over
    // would break it.
    sound.volumes().music.scriptGain = 0.5f;
    setup.edited().volumes.music.userVolume = 0.25f;
    setup.edited().volumes.master.userVolume = 1.0f;
    setup.applySound();
    const SoundVolumes now = sound.volumesCopy();
    EXPECT_FLOAT_EQ(now.music.userVolume, 0.25f);
    EXPECT_FLOAT_EQ(now.master.userVolume, 1.0f);
    EXPECT_FLOAT_EQ(now.music.scriptGain, 0.5f);
    EXPECT_FLOAT_EQ(now.effect.userVolume, 0.6f);
    // Music was the edited volume, so its default of 0.4 coming back shows that cancel reaches the
    // sound system and not just the record.
    setup.cancel();
    EXPECT_FLOAT_EQ(sound.volumesCopy().music.userVolume, 0.4f);
}

// The streaming thread reads the volumes under the sound lock: the copy waits for it.
TEST_F(GameSetupApply, VolumesAreCopiedUnderTheSoundLock)
{
    setup.init(true);
    std::atomic<bool> held = false, released = false;
    std::thread other([&] {
        std::lock_guard hold(sound.lock());
        held = true;
        // A call that waited for the lock finds the flag set whatever the load; the pause only
        // gives a call that does not wait the time to show it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set while the lock is still held, because hold is destroyed at the end of the lambda.
        // Whoever gets the lock next must therefore see true.
        released = true;
    });
    // Waits until the other thread has the lock. Without this, applySound() could run first and
    // find released still false.
    while (!held)
        std::this_thread::yield();
    setup.edited().volumes.voice.userVolume = 0.1f;
    setup.applySound();
    // Has to be checked before the join: once the thread has ended the flag is true whether or not
    // applySound() waited.
    EXPECT_TRUE(released);
    other.join();
    EXPECT_FLOAT_EQ(sound.volumesCopy().voice.userVolume, 0.1f);
}

TEST_F(GameSetupApply, DefaultsResetTheRecordAndTheButtonsBindings)
{
    setup.init(true);
    setup.edited().mouseSense = 5.0f;
    setup.edited().video.water = 0;
    // Bindings live in the input devices, not in the options record, so this one is remembered and
    // cleared separately to see that setDefaults() restores it as well.
    const int32_t forward = buttons().value(3).action0;
    buttons().value(3).action0 = key::None;
    setup.setDefaults(setup.edited());
    EXPECT_EQ(setup.edited().mouseSense, 50.0f);
    // The applied record still holds the defaults from init(), so it serves as the expected value.
    EXPECT_EQ(setup.edited().video, setup.applied().video);
    EXPECT_EQ(buttons().value(3).action0, forward);
}

} // namespace
} // namespace qm::test

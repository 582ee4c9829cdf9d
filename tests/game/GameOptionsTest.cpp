// The options in the configuration: defaults, setup.ini's text, reading, locked keys.
#include "GameSetupFixture.h"

#include "input/KeyCodes.h"

#include <cmath>
#include <filesystem>

namespace qm::test {
namespace {

constexpr int32_t kForward = 3; // "forward": KEY_W and UpArrow
constexpr int32_t kQuickSave = 25; // "qsave": unbound by default

// Read in binary so that line endings are compared as they stand. A file that cannot be opened
// gives an empty string, which then shows up as a mismatch with the text written.
std::string golden(const std::string& name)
{
    std::ifstream in(std::string(QM_SOURCE_DIR) + "/tests/game/data/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reverse of the key name table: the position of a name is its key code. Codes without a name
// have a null entry, which must be skipped before it is made into a string. An unknown name fails
// the test but returns key::None, so the remaining checks still run.
int32_t keyCode(const char* name)
{
    const auto names = keyNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] && std::string(names[i]) == name)
            return int32_t(i);
    ADD_FAILURE() << "no key " << name;
    return key::None;
}

using GameOptionsConfig = GameSetupFixture;

// Without a setup.ini, init() leaves the applied and the edited record equal and the configuration
// with nothing to save. The file's text is compared after apply(), which writes it and answers
// true because nothing changed.
TEST_F(GameOptionsConfig, DefaultsAppliedAreTheGoldenSetupIni)
{
    setup.init(true);
    const GameOptions& o = setup.applied();
    EXPECT_FLOAT_EQ(o.volumes.master.userVolume, 0.8f);
    EXPECT_FLOAT_EQ(o.volumes.effect.userVolume, 0.6f);
    EXPECT_FLOAT_EQ(o.volumes.voice.userVolume, 0.7f);
    EXPECT_FLOAT_EQ(o.volumes.ambient.userVolume, 0.6f);
    EXPECT_FLOAT_EQ(o.volumes.music.userVolume, 0.4f);
    EXPECT_EQ(o.mouseSense, 50.0f);
    EXPECT_EQ(o.cameraSense, 50.0f);
    EXPECT_FALSE(o.invertCamera);
    EXPECT_TRUE(o.subtitles);
    EXPECT_EQ(o.crosshair, 0);
    EXPECT_EQ(o.crosshairTransparency, 1.0f);
    EXPECT_EQ(o.crosshairSize, 0.5f);
    EXPECT_TRUE(o.autorun);
    EXPECT_TRUE(setup.edited() == o);
    EXPECT_FALSE(config.savePending);

    EXPECT_TRUE(setup.apply());
    EXPECT_EQ(setupIni(), golden("setup-defaults.ini"));
}

// Every written option changed, a binding cleared and one added; a new start reads it all back.
TEST_F(GameOptionsConfig, AChangedRecordIsTheGoldenSetupIniAndReadsBack)
{
    setup.init(true);
    GameOptions& e = setup.edited();
    // The video options picked here can change without a restart, which is why apply() below must
    // answer true.
    e.video.water = 0;
    e.video.shadows = 2;
    e.video.gamma = 0.25f;
    e.video.frequency = 2;
    e.volumes.music.userVolume = 0.25f;
    e.volumes.master.userVolume = 1.0f;
    e.mouseSense = 75.5f;
    e.cameraSense = 10.0f;
    e.invertCamera = true;
    e.subtitles = false;
    e.crosshair = 3;
    e.crosshairTransparency = 0.5f;
    e.crosshairSize = 0.75f;
    e.autorun = false;
    buttons().value(kForward).action1 = key::None;
    buttons().value(kQuickSave).action0 = keyCode("F5");
    EXPECT_TRUE(setup.apply());
    EXPECT_EQ(setupIni(), golden("setup-changed.ini"));

    // The second start has its own configuration and input manager, so the bindings it ends up
    // with must come from setup.ini. It shares the render device with the first.
    IniFile nextConfig;
    InputManager nextInput;
    GameSetup next;
    next.attachConfig(nextConfig, folder.engine("setup.ini"));
    next.attachRenderDevice(device.get());
    next.attachInput(&nextInput.virtualDevices());
    next.init(true);
    GameOptions expected = setup.applied();
    // A fresh start is expected to carry no change flags, and the comparison covers them, so the
    // copy's are cleared first.
    expected.changeFlags = 0;
    EXPECT_TRUE(next.applied() == expected);
    EXPECT_EQ(nextInput.virtualDevices().button.value(kForward).action0, keyCode("KEY_W"));
    EXPECT_EQ(nextInput.virtualDevices().button.value(kForward).action1, key::None);
    EXPECT_EQ(nextInput.virtualDevices().button.value(kQuickSave).action0, keyCode("F5"));
}

TEST_F(GameOptionsConfig, ReadingKeepsAbsentAndUnreadableValuesAndClampsRanges)
{
    folder.makeFile("setup.ini", "[camera]\nsense = 150\ncrosshair_transparency = abc\ninvert_camera = On\n"
                                 "[sound]\nmaster = abc\nmusic = 1.5\nvoice = -0.5\n"
                                 "[game]\nsubtitles = off\n[controls]\nautorun = TRUE\n");
    setup.init(true);
    const GameOptions& o = setup.applied();
    EXPECT_EQ(o.mouseSense, 50.0f); // no [mouse] section
    EXPECT_EQ(o.cameraSense, 100.0f);
    EXPECT_EQ(o.crosshairTransparency, 1.0f);
    EXPECT_TRUE(o.invertCamera);
    EXPECT_FLOAT_EQ(o.volumes.master.userVolume, 0.8f);
    EXPECT_FLOAT_EQ(o.volumes.music.userVolume, 1.0f);
    EXPECT_FLOAT_EQ(o.volumes.voice.userVolume, 0.0f);
    EXPECT_FALSE(o.subtitles);
    EXPECT_TRUE(o.autorun);
    // Applied straight to the devices at start.
    EXPECT_FLOAT_EQ(inputSetup().lookSpeedX, 0.45f);
    EXPECT_EQ(inputSetup().invertY, 1);
    EXPECT_FLOAT_EQ(sound.volumesCopy().music.userVolume, 1.0f);
}

TEST_F(GameOptionsConfig, KeysLockedByGameIniAreNeverOverwritten)
{
    // game.ini has to be read before init() loads setup.ini, because reading it first is what
    // locks its keys. The 90 and F6 from setup.ini then lose to 20 and F5.
    readGameIni("[mouse]\nsense = 20\n[keys]\nqsave_0 = F5\n");
    folder.makeFile("setup.ini", "[mouse]\nsense = 90\n[keys]\nqsave_0 = F6\n");
    setup.init(true);
    EXPECT_EQ(setup.applied().mouseSense, 20.0f);
    EXPECT_EQ(buttons().value(kQuickSave).action0, keyCode("F5"));
    // Edits made while the game runs must not get through either: 80 and F7 are applied, yet the
    // file written still has 20 and F5.
    setup.edited().mouseSense = 80.0f;
    buttons().value(kQuickSave).action0 = keyCode("F7");
    setup.apply();
    const std::string text = setupIni();
    EXPECT_NE(text.find("[mouse]\nsense = 20\n"), std::string::npos) << text;
    // The leading line break and the trailing space make the search match a whole key at the start
    // of a line, without fixing how far the "=" is padded.
    const size_t line = text.find("\nqsave_0 ");
    // Must stop the test here: npos + 1 wraps to 0, so the lines below would otherwise examine the
    // first line of the file.
    ASSERT_NE(line, std::string::npos);
    const std::string binding = text.substr(line + 1, text.find('\n', line + 1) - line - 1);
    EXPECT_TRUE(binding.ends_with(" = F5")) << binding;
}

// Both speeds rise evenly with the sense. The pointer gets 0.1 + 0.014 * sense and the look 0.05 +
// 0.004 * sense, so 50 gives 0.8 and 0.25, and 100 gives 1.5 and 0.45. The first case leaves the
// camera upright and the others invert it, so both values make the round trip.
TEST_F(GameOptionsConfig, SensesBecomeInputSpeedsAndBack)
{
    struct Case {
        float mouse, camera, pointerSpeed, lookSpeed;
    };
    for (const Case c : {Case{0, 0, 0.1f, 0.05f}, Case{50, 50, 0.8f, 0.25f}, Case{100, 100, 1.5f, 0.45f}}) {
        setup.edited().mouseSense = c.mouse;
        setup.edited().cameraSense = c.camera;
        setup.edited().invertCamera = c.mouse > 0;
        setup.applyInput();
        EXPECT_FLOAT_EQ(inputSetup().cursorSpeedX, c.pointerSpeed) << c.mouse;
        EXPECT_FLOAT_EQ(inputSetup().cursorSpeedY, c.pointerSpeed) << c.mouse;
        EXPECT_FLOAT_EQ(inputSetup().lookSpeedX, c.lookSpeed) << c.camera;
        EXPECT_FLOAT_EQ(inputSetup().lookSpeedY, c.lookSpeed) << c.camera;
        EXPECT_EQ(inputSetup().invertY, c.mouse > 0 ? 1 : 0);
        GameOptions back;
        setup.readFromDevices(back);
        // Going to a speed and back costs some float precision, hence a tolerance instead of
        // equality.
        EXPECT_NEAR(back.mouseSense, c.mouse, 1e-3) << c.mouse;
        EXPECT_NEAR(back.cameraSense, c.camera, 1e-3) << c.camera;
        EXPECT_EQ(back.invertCamera, c.mouse > 0);
    }
}

// A folder that cannot be made (its parent is a file): the write fails and says so.
TEST_F(GameOptionsConfig, AFailedWriteIsLogged)
{
    folder.makeFile("file");
    const std::string path = folder.engine("file\\setup.ini");
    // Attaches the same configuration again under the new path, replacing the one the fixture
    // gave, before init() and apply() use it.
    setup.attachConfig(config, path);
    setup.init(true);
    setup.apply();
    // The message has the path in the engine's form with its backslash, while the check below
    // needs the native form of the same file.
    EXPECT_TRUE(logged("Can't write configuration file to [" + path + "]"));
    EXPECT_FALSE(std::filesystem::exists(folder.native("file/setup.ini")));
}

} // namespace
} // namespace qm::test

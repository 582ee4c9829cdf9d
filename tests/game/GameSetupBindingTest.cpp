// The script class "GameSetup" over the options of the fixture.
#include "GameSetupFixture.h"

#include "game/GameSetupBinding.h"

#include <luabind/luabind.hpp>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <filesystem>
#include <utility>

namespace qm::test {
namespace {

// Runs Lua expressions against the script class and compares what they return with the options
// record, the render device, the sound system, the input setup, the log and setup.ini. The base
// constructor attaches those objects to the options; SetUp then initialises the options and
// registers them in a new Lua state, so script calls and the tests' own C++ calls work on one
// object. A setter writes the edited record first. Gamma and volumes also reach their devices
// without apply, and cancel brings back the applied values.
class GameSetupBinding : public GameSetupFixture {
protected:
    // The base constructor connects the device, so a derived fixture has to choose its card here;
    // by SetUp it would be too late.
    explicit GameSetupBinding(gfx::AdapterDescription card = gfx::AdapterDescription::shaderModel2Card())
        : GameSetupFixture(std::move(card))
    {
    }

    void SetUp() override
    {
        setup.init(true);
        state_ = luaL_newstate();
        // luabind has to be opened in a state before a class is registered there.
        luabind::open(state_);
        registerGameSetupClass(state_, setup);
    }
    // TearDown runs before the fixture's members are destroyed, so the Lua state, whose class
    // works on setup, is closed while setup still exists.
    void TearDown() override { lua_close(state_); }

    // Compiles the expression as a chunk that returns it and converts the result to T. The call
    // asks for exactly one result, so a setter that returns nothing yields nil, which
    // eval<luabind::object> can take. A compile or run error fails the test with Lua's message and
    // gives T(), so an EXPECT_FALSE can't hide it.
    template <typename T>
    T eval(const std::string& expression)
    {
        // Empties the stack so that this call's result lands at index 1, where from_stack looks
        // for it; otherwise an earlier result would still sit there.
        lua_settop(state_, 0);
        const std::string chunk = "return " + expression;
        if (luaL_loadstring(state_, chunk.c_str()) != 0 || lua_pcall(state_, 0, 1, 0) != 0) {
            ADD_FAILURE() << expression << ": " << lua_tostring(state_, -1);
            return T();
        }
        return luabind::object_cast<T>(luabind::object(luabind::from_stack(state_, 1)));
    }
    size_t countLogged(const std::string& text) const
    {
        const auto texts = log.texts();
        return size_t(std::count(texts.begin(), texts.end(), text));
    }

    VideoSettings& edited() { return setup.edited().video; }

    lua_State* state_ = nullptr;
};

TEST_F(GameSetupBinding, ClassAndShadowConstants)
{
    EXPECT_EQ(eval<std::string>("setup:classof()"), "GameSetup");
    EXPECT_EQ(eval<int>("GameSetup.ShadowDisable"), 0);
    EXPECT_EQ(eval<int>("GameSetup.ShadowEnable"), 1);
    EXPECT_EQ(eval<int>("GameSetup.ShadowSoft"), 2);
    EXPECT_TRUE(eval<bool>("setup:setGShadows(GameSetup.ShadowSoft)"));
    EXPECT_EQ(eval<int>("setup:GShadows()"), 2);
    // The renderer indexes a table with it.
    EXPECT_FALSE(eval<bool>("setup:setGShadows(3)"));
    EXPECT_FALSE(eval<bool>("setup:setGShadows(-1)"));
    EXPECT_EQ(edited().shadows, 2);
}

// Each index setter takes 1..count into field = index - 1 and refuses the rest with its message.
TEST_F(GameSetupBinding, IndexSettersAreOneBased)
{
    struct Case {
        const char* name; // getter; the setter is "set" + name
        int32_t VideoSettings::*field;
        int count;
        const char* message;
    };
    const Case cases[] = {
        {"VAA", &VideoSettings::aa, 4, "Invalid aa index"},
        {"VAniso", &VideoSettings::texture, 3, "Invalid Aniso index"},
        {"VFreq", &VideoSettings::frequency, 8, "Invalid vfreq index"},
        {"GDetails", &VideoSettings::details, 3, "Invalid details index"},
        {"GTexture", &VideoSettings::quality, 3, "Invalid texture quality index"},
        {"GNMap", &VideoSettings::nmap, 3, "Invalid nmap quality index"},
        {"GWater", &VideoSettings::water, 3, "Invalid water quality index"},
    };
    for (const Case& c : cases) {
        const std::string setter = std::string("setup:set") + c.name;
        const std::string getter = std::string("setup:") + c.name + "()";
        EXPECT_TRUE(eval<bool>(setter + "(1)")) << c.name;
        EXPECT_EQ(edited().*c.field, 0) << c.name;
        // For VFreq the count is 8: setVFreq(8) stores 7 and VFreq() gives 8 again, so the getter
        // adds the 1 that the setter took off.
        EXPECT_TRUE(eval<bool>(setter + "(" + std::to_string(c.count) + ")")) << c.name;
        EXPECT_EQ(edited().*c.field, c.count - 1) << c.name;
        EXPECT_EQ(eval<int>(getter), c.count) << c.name;
        EXPECT_FALSE(eval<bool>(setter + "(0)")) << c.name;
        EXPECT_FALSE(eval<bool>(setter + "(" + std::to_string(c.count + 1) + ")")) << c.name;
        EXPECT_EQ(edited().*c.field, c.count - 1) << c.name;
        // Two, from the refusals of 0 and count + 1. The messages in the table all differ, so one
        // setter's refusals are not counted for another.
        EXPECT_EQ(countLogged(c.message), 2u) << c.name;
    }
    EXPECT_EQ(eval<int>("setup:maxVFreq()"), 8);
    EXPECT_EQ(eval<int>("setup:maxGDetails()"), 2);
    // Nothing but "apply" takes them to the device.
    EXPECT_EQ(device->current().aa, 0);
}

TEST_F(GameSetupBinding, FlagsOfTheVideoSettings)
{
    eval<luabind::object>("setup:setVSync(false)");
    // Sync is stored as 1 for off and 2 for on, so the field can't be tested as a plain truth
    // value.
    EXPECT_EQ(edited().vSync, 1);
    EXPECT_FALSE(eval<bool>("setup:VSync()"));
    eval<luabind::object>("setup:setVSync(true)");
    EXPECT_EQ(edited().vSync, 2);
    eval<luabind::object>("setup:setVDeph(false)");
    EXPECT_EQ(edited().bits, 0);
    EXPECT_FALSE(eval<bool>("setup:VDeph()"));
    eval<luabind::object>("setup:setGReflection(true)");
    EXPECT_EQ(edited().waterReflection, 1);
    eval<luabind::object>("setup:setGDepth(true)");
    eval<luabind::object>("setup:setGBloom(true)");
    EXPECT_TRUE(eval<bool>("setup:GDepth() and setup:GBloom() and setup:GReflection()"));
    EXPECT_EQ(edited().pp_depth + edited().pp_bloom, 2);
    EXPECT_FALSE(device->postProcessing()); // not before "apply"
    EXPECT_FALSE(eval<bool>("setup:apply()")); // depth and sync wait for the next start
    // The false from apply means that something waits for a restart, not that nothing was applied:
    // post-processing is already on.
    EXPECT_TRUE(device->postProcessing());
    EXPECT_EQ(device->current().vSync, 1);
}

TEST_F(GameSetupBinding, GammaChangesTheRampAtOnce)
{
    const uint16_t before = device->gammaRamp().red[128];
    eval<luabind::object>("setup:setVGamma(75)");
    EXPECT_DOUBLE_EQ(eval<double>("setup:VGamma()"), 75.0);
    // The script's 50 stands for gamma 0, and 100 script units make 1.0: (75 - 50) / 100 = 0.25.
    EXPECT_FLOAT_EQ(edited().gamma, 0.25f);
    EXPECT_GT(device->gammaRamp().red[128], before);
    EXPECT_FLOAT_EQ(device->current().gamma, 0.25f);
}

// The gamma runs -1..1: a value beyond is taken as the nearer end and one that is no number
// leaves the gamma as it was, each with a warning; setup.ini never gets a value outside.
TEST_F(GameSetupBinding, AGammaOutsideItsRangeIsTakenAsTheNearerEnd)
{
    struct Case {
        const char* value;
        double expected;
    };
    // In Lua 1/0 is infinity and 0/0 is not a number; the negated form tries the other sign. An
    // infinity is clamped like 1000, while the two NaN cases expect the 75 set just before them.
    for (const Case& c : {Case{"1000", 150.0}, Case{"-1000", -50.0}, Case{"1/0", 150.0}, Case{"-1/0", -50.0},
                          Case{"0/0", 75.0}, Case{"-(0/0)", 75.0}}) {
        SCOPED_TRACE(c.value);
        eval<luabind::object>("setup:setVGamma(75)");
        // Taken after the reset to 75, so the warning looked for below has to come from the tested
        // call and not from an earlier case.
        const size_t before = log.texts().size();
        eval<luabind::object>(std::string("setup:setVGamma(") + c.value + ")");
        EXPECT_DOUBLE_EQ(eval<double>("setup:VGamma()"), c.expected);
        EXPECT_DOUBLE_EQ(double(device->current().gamma), (c.expected - 50.0) / 100.0);
        EXPECT_GT(device->gammaRamp().red[128], 0);
        EXPECT_LT(device->gammaRamp().red[128], 65535);
        const auto texts = log.texts();
        EXPECT_TRUE(std::any_of(texts.begin() + std::ptrdiff_t(before), texts.end(), [](const std::string& t) {
            return t.find("Video gamma") != std::string::npos;
        })) << ::testing::PrintToString(texts);
        eval<luabind::object>("setup:apply()");
        EXPECT_EQ(setupIni().find("nan"), std::string::npos);
    }
}

TEST_F(GameSetupBinding, Volumes)
{
    EXPECT_TRUE(eval<bool>("setup:setVolume(0, 50)"));
    EXPECT_DOUBLE_EQ(eval<double>("setup:volume(0)"), 50.0);
    EXPECT_FLOAT_EQ(sound.volumesCopy().master.userVolume, 0.5f); // applied at once

    // Index 2 is the voice: a change under half a percent is stored, not applied.
    ASSERT_TRUE(eval<bool>("setup:setVolume(2, 50)"));
    ASSERT_FLOAT_EQ(sound.volumesCopy().voice.userVolume, 0.5f);
    // 50.4 differs from the applied 50 by 0.4 percent, so the record takes 0.504 while the sound
    // system stays at 0.5.
    EXPECT_TRUE(eval<bool>("setup:setVolume(2, 50.4)"));
    EXPECT_FLOAT_EQ(setup.edited().volumes.voice.userVolume, 0.504f);
    EXPECT_FLOAT_EQ(sound.volumesCopy().voice.userVolume, 0.5f);
    EXPECT_NEAR(eval<double>("setup:volume(4)"), 40.0, 1e-4); // music

    // Out of range: the nearer end, in the record and in the sound system.
    const std::pair<const char*, double> outside[] = {{"500", 100.0}, {"-20", 0.0}, {"0/0", 0.0}, {"1/0", 100.0}};
    for (const auto& [value, expected] : outside) {
        // Goes back to the middle before each case: -20 and 0/0 both end at 0, so without this a
        // 0/0 that was ignored would still pass. NaN becomes 0 here, whereas gamma keeps its old
        // value.
        eval<luabind::object>("setup:setVolume(3, 50)");
        EXPECT_TRUE(eval<bool>(std::string("setup:setVolume(3, ") + value + ")")) << value;
        EXPECT_DOUBLE_EQ(eval<double>("setup:volume(3)"), expected) << value;
        EXPECT_FLOAT_EQ(sound.volumesCopy().ambient.userVolume, float(expected / 100)) << value;
    }

    // Channels run 0..4. For a bad index the getter answers 0 with a message of its own; the
    // setter refuses with one that names the range.
    EXPECT_EQ(eval<double>("setup:volume(5)"), 0.0);
    EXPECT_TRUE(logged("Invalid sound channel index 5"));
    EXPECT_FALSE(eval<bool>("setup:setVolume(5, 10)"));
    EXPECT_FALSE(eval<bool>("setup:setVolume(-1, 10)"));
    EXPECT_TRUE(logged("Invalid channel index [5], but range is 0..4"));
    EXPECT_TRUE(logged("Invalid channel index [-1], but range is 0..4"));
}

TEST_F(GameSetupBinding, SensesAndTheOtherOptions)
{
    for (const char* name : {"Mouse", "Camera"}) {
        const std::string set = std::string("setup:set") + name;
        EXPECT_TRUE(eval<bool>(set + "(100)")) << name;
        // The senses refuse a value outside 0..100, where volumes and gamma take the nearer end.
        // Each round finishes on an accepted 0, which camera() still gives further down.
        EXPECT_FALSE(eval<bool>(set + "(100.5)")) << name;
        EXPECT_FALSE(eval<bool>(set + "(-1)")) << name;
        EXPECT_TRUE(eval<bool>(set + "(0)")) << name;
    }
    EXPECT_EQ(countLogged("Invalid percent range"), 4u);
    EXPECT_TRUE(eval<bool>("setup:setMouse(25.5)"));
    EXPECT_DOUBLE_EQ(eval<double>("setup:mouse()"), 25.5);
    EXPECT_EQ(eval<double>("setup:camera()"), 0.0);
    EXPECT_FLOAT_EQ(inputSetup().cursorSpeedX, 0.8f); // not before "apply"

    EXPECT_EQ(eval<int>("setup:crosshairTransparency()"), 1);
    eval<luabind::object>("setup:setCrosshairTransparency(0)");
    EXPECT_EQ(setup.edited().crosshairTransparency, 0.0f);
    eval<luabind::object>("setup:setCrosshair(2)");
    EXPECT_EQ(eval<int>("setup:crosshair()"), 2);
    EXPECT_TRUE(eval<bool>("setup:setInvertCamera(true)"));
    EXPECT_TRUE(eval<bool>("setup:invertCamera()"));
    eval<luabind::object>("setup:setSubtitles(false)");
    EXPECT_FALSE(eval<bool>("setup:subtitles()"));
}

TEST_F(GameSetupBinding, Resolutions)
{
    const int count = eval<int>("setup:VResCount()");
    ASSERT_EQ(size_t(count), device->resolutions().size());
    ASSERT_GT(count, 1);
    const std::string first = device->resolutions()[0].text;
    EXPECT_EQ(eval<std::string>("setup:VResName(1)"), first);
    EXPECT_TRUE(logged("resolution 1 = " + first));
    // An index outside 1..count gives this text as the name, not nil or a Lua error, so a caller
    // has to compare for it.
    EXPECT_EQ(eval<std::string>("setup:VResName(0)"), "INVALID_INDEX");
    EXPECT_EQ(eval<std::string>("setup:VResName(" + std::to_string(count + 1) + ")"), "INVALID_INDEX");

    EXPECT_TRUE(eval<bool>("setup:setVResIndex(1)"));
    EXPECT_EQ(uint32_t(edited().res_width), device->resolutions()[0].width);
    EXPECT_EQ(eval<int>("setup:VResIndex()"), 1);
    EXPECT_FALSE(eval<bool>("setup:setVResIndex(0)"));
    EXPECT_TRUE(logged("Invalid resolution index: Can't set this device resolution"));
}

TEST_F(GameSetupBinding, CancelRestoresTheAppliedValuesAndSaves)
{
    eval<luabind::object>("setup:setMouse(80)");
    // Volume and gamma have reached their devices by now, so cancel has to push the old values
    // back there as well as into the record.
    eval<luabind::object>("setup:setVolume(4, 10)");
    eval<luabind::object>("setup:setVGamma(60)");
    // The setters save nothing, so the file read at the end is the work of cancel.
    ASSERT_FALSE(std::filesystem::exists(folder.native("setup.ini")));
    eval<luabind::object>("setup:cancel()");
    EXPECT_EQ(eval<double>("setup:mouse()"), 50.0);
    EXPECT_NEAR(eval<double>("setup:volume(4)"), 40.0, 1e-4);
    EXPECT_FLOAT_EQ(sound.volumesCopy().music.userVolume, 0.4f);
    EXPECT_FLOAT_EQ(device->current().gamma, 0.0f);
    EXPECT_NE(setupIni().find("[mouse]\nsense = 50.00\n"), std::string::npos);
}

TEST_F(GameSetupBinding, InitReadsTheDevicesAndDefaultResetsTheEditedRecord)
{
    // The devices are changed without telling the options: init turns a cursor speed of 1.5 into
    // mouse sense 100 and an effect volume of 0.3 into 30.
    inputSetup().cursorSpeedX = 1.5f;
    sound.volumes().effect.userVolume = 0.3f;
    eval<luabind::object>("setup:init()");
    EXPECT_NEAR(eval<double>("setup:mouse()"), 100.0, 1e-3);
    EXPECT_NEAR(eval<double>("setup:volume(1)"), 30.0, 1e-4);
    EXPECT_NEAR(setup.applied().mouseSense, 100.0f, 1e-3);

    eval<luabind::object>("setup:setVGamma(70)");
    eval<luabind::object>("setup:default()");
    EXPECT_EQ(eval<double>("setup:mouse()"), 50.0);
    EXPECT_DOUBLE_EQ(eval<double>("setup:VGamma()"), 50.0);
    EXPECT_FLOAT_EQ(device->current().gamma, 0.0f);
}

// A desktop mode the card does not list: the import finds nothing, the index is 0.
class GameSetupBindingOddDesktop : public GameSetupBinding {
protected:
    // Static, because the constructor calls it for its base's argument, before the base is
    // constructed.
    static gfx::AdapterDescription card()
    {
        auto a = gfx::AdapterDescription::shaderModel2Card();
        a.desktopMode.width = 1366;
        a.desktopMode.height = 768;
        return a;
    }
    GameSetupBindingOddDesktop() : GameSetupBinding(card()) {}
};

TEST_F(GameSetupBindingOddDesktop, ResolutionIndexIsZeroWhenTheModeIsAbsent)
{
    edited().res_width = 1000;
    edited().res_height = 700;
    // This getter can write: the edited 1000x700 is not in the device's list, so the desktop's
    // size goes into the record. The card does not list 1366x768 either, and the answer is 0,
    // which setVResIndex would refuse.
    EXPECT_EQ(eval<int>("setup:VResIndex()"), 0);
    EXPECT_EQ(edited().res_width, 1366); // the desktop's, imported
}

class GameSetupBindingFixedCard : public GameSetupBinding {
protected:
    GameSetupBindingFixedCard() : GameSetupBinding(gfx::AdapterDescription::fixedFunctionCard()) {}
};

TEST_F(GameSetupBindingFixedCard, MaxDetailsIsZeroOnTheFixedPipeline)
{
    // The limit follows the card: 0 here against 2 on the shader model 2 card.
    EXPECT_EQ(eval<int>("setup:maxGDetails()"), 0);
}

} // namespace
} // namespace qm::test

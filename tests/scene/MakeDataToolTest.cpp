/*
 * Runs the command-line tools on small text files and checks the results from both ends. Good
 * sources go through qm-mkdata, are listed for qm-pack, and are then read back by the engine's own
 * managers once the database has been built. Bad sources must make the tool fail, with a message
 * that names the offending line or field. The tests share one folder with the tools, and read what
 * a tool printed from out.txt there, so that file has to be read before the next run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "SceneDataFixture.h"
#include "support/ToolRun.h"
#include "core/time/FrameTimeStep.h"
#include "scene/LightSetLibrary.h"
#include "scene/SkyDataManager.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/light/KzLightData.h"
#include "scene/sky/Sky.h"
#include "scene/waypoint/KzPose_Instance.h"

namespace qm {
namespace {

class MakeDataToolTest : public test::SceneDataFixture {
protected:
    void write(const std::string& name, const std::string& text) { test::writeText(folder, name, text); }
    std::string read(const std::string& name) { return test::readText(folder, name); }
    int tool(const char* name, const std::string& arguments) { return test::runTool(folder, name, arguments); }
    void TearDown() override
    {
        // Tests point this static at a manager on their own stack. Clearing it here also covers a
        // test that an ASSERT leaves early, so the next one does not meet a pointer to a destroyed
        // manager.
        KzSceneDataInstance::setLightManager(nullptr);
        SceneDataFixture::TearDown();
    }
};

// Scene, light-set and sky files made by qm-mkdata and packed by qm-pack load in the engine.
TEST_F(MakeDataToolTest, FilesFromTheToolLoadFromPackages)
{
    write("cave.wp", "\r\n\r\ntype Model\r\nid guard\r\n");
    // Areas are numbered in the order they appear, so "portal stairs 0 1" joins the hall, 0, to
    // the cellar, 1. The waypoints line names another source file, which therefore has to be
    // written as well.
    write("cave.txt", "# a small cave\nname Cave\nobject door door01 1 0 0 texture 2\nsprite moon moon 0 9 0\n"
                      "light point torch 2 0 1 0 colour 1 0.5 0\nlight direct shadow_sun 3 20 0 10 0\n"
                      "waypoints cave.wp\narea hall box 0 0 0 5 5 5\narea cellar box 0 -5 0 5 1 5\n"
                      "portal stairs 0 1 0 -2 0 1 1 1 door trapdoor\n");
    write("warm.txt", "exterior\n diffuse 255 128 0\nshadow\n power 3\n");
    write("cave_sky.txt", "[day]\n(clear)\nskycolor 128 128 255\ndeph 1, 2, 3, 4\n");
    ASSERT_EQ(tool("qm-mkdata", "scene cave.txt cave.ms4"), 0) << read("out.txt");
    ASSERT_EQ(tool("qm-mkdata", "lightset warm.txt warm.ls"), 0) << read("out.txt");
    ASSERT_EQ(tool("qm-mkdata", "sky cave_sky.txt cave.sky"), 0) << read("out.txt");
    EXPECT_EQ(read("cave.sky").size(), 1472u);
    // The XML is made from the compiled scene, not from its text, so finding the guard there shows
    // that the waypoint file was built into the scene.
    ASSERT_EQ(tool("qm-mkdata", "--xml scene cave.ms4 cave.xml"), 0) << read("out.txt");
    const std::string xml = read("cave.xml");
    EXPECT_NE(xml.find("<light id='torch'"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<model name='guard'"), std::string::npos) << xml;

    // Each line gives an extension, a dash, the name the engine will ask for and the file to pack.
    // The scene and the sky can both be called "cave" because their extensions differ.
    write("list.txt", ".ms4 - cave cave.ms4\n.ls - warm warm.ls\n.sky - cave cave.sky\n");
    ASSERT_EQ(tool("qm-pack", "scene000.pak list.txt"), 0) << read("out.txt");
    ASSERT_TRUE(db.build());

    LightDataManager lights{resourceKind(RK_LIGHT), context};
    // Has to be set before the header loads: loading enters the scene's lights in this manager
    // under names made of scene and light, which the check on "cave.shadow_sun" relies on.
    KzSceneDataInstance::setLightManager(&lights);
    SceneDataManager scenes{resourceKind(RK_SCENE_DATA), context};
    ResourceEntry<KzSceneDataInstance>& cave = scenes.findOrCreate("cave").entry();
    ASSERT_TRUE(cave.loadHeader(nullptr));
    const KzSceneDataInstance& data = *cave.data();
    EXPECT_EQ(data.name, "Cave");
    EXPECT_EQ(data.objects[0].property.textureSet, 2u);
    ASSERT_EQ(data.lights.size(), 2u);
    EXPECT_TRUE(data.lights[1]->flags & KzLight::FLAG_SHADOW);
    // The source line gives a radius of 3 and then a distance of 20; the distance is what comes
    // back as the depth.
    EXPECT_FLOAT_EQ(data.lights[1]->depth(), 20);
    ASSERT_EQ(data.waypoints.size(), 1u);
    EXPECT_EQ(data.waypoints[0]->getType(), KzPose::TYPE_MODEL);
    EXPECT_EQ(data.visibility.areas.size(), 2u);
    EXPECT_EQ(data.visibility.portals[0]->door.name, "trapdoor");
    // Each area lists the portals on its sides.
    EXPECT_EQ(data.visibility.areas[0]->portals, std::vector<int32_t>{0});
    EXPECT_EQ(data.visibility.areas[1]->portals, std::vector<int32_t>{0});
    EXPECT_TRUE(lights.findOrCreate("cave.shadow_sun").entry().has(ResourceEntryBase::HEADER_LOADED));

    LightSetLibrary sets(db, [] { return 2; });
    const LightSet* warm = sets.request("warm");
    ASSERT_NE(warm, nullptr);
    EXPECT_EQ(warm->exterior.colour[LightSetColours::DIFFUSE], (Vector3{1.0f, 128.0f / 255.0f, 0.0f}));
    EXPECT_EQ(warm->shadowPower, 3.0f);

    SkyDataManager skies(db, context);
    float tuning[Sky::kRenderTuningCount] = {};
    // The sky writes its values into this local array through a static pointer, which is set back
    // to null at the end so that it does not outlive the array.
    Sky::setRenderTuning(tuning);
    Sky sky(skies.findOrCreate("cave"));
    EXPECT_TRUE(sky.update(FrameTimeStep{}));
    // The four numbers of the "deph" line land in the first four entries, so checking the first
    // and the last of them catches a shift or a reversed order.
    EXPECT_EQ(tuning[0], 1.0f);
    EXPECT_EQ(tuning[3], 4.0f);
    Sky::setRenderTuning(nullptr);
}

// A number that is not finite or beyond what its file holds, in any float field of the
// sources whose engine importers skip, zero or store it, is refused with its line.
TEST_F(MakeDataToolTest, BadNumbersInSourcesAreRefusedWithTheirLine)
{
    struct Source {
        const char* kind;
        const char* text;
        // Line numbers count from 1 and include blank lines. Each line listed ends in a float,
        // since it is the last word that gets replaced; lines holding words, switches or whole
        // numbers are left out.
        std::vector<int> numberLines;
    };
    const Source sources[] = {
        {"actions",
         "screen main\ngrid door\norder 5\nhelp.x 480\nhelp.y 200\ncolor.r 0.92\ncolor.g 0.1\ncolor.b 0.16\n"
         "flags 0\nrect 100 30 140 150\n",
         {6, 7, 8}},
        {"surface",
         "[surface]\nname = stone\ndynamicFriction = 0.6\nstaticFriction = 0.8\nRestitution = 0.1\n"
         "restitution = min\nfriction = average\nSpring = false\nspring_spring = 0\nspring_damper = 0\n"
         "spring_value = 0\nAnysotropic = false\ndynamicFrictionV = 0\nstaticFrictionV = 0\n",
         {3, 4, 5, 9, 10, 11, 13, 14}},
        {"lip",
         "[Common]\nSamplesPerSecNumerator 22050\nSamplesPerSecDenominator 256\n\n[Channels]\nA\nE\n\n[Data]\n"
         "0.5\t1.0\n0.6\t0.9\n",
         {10, 11}},
        {"sky", "[day]\n(clear)\ncloudsspeed 0.5\nskycolor 1 1 1\n", {3, 4}},
    };
    const auto replaceNumber = [](std::string text, int line, const std::string& word) {
        size_t start = 0;
        for (int n = 1; n < line; ++n)
            start = text.find('\n', start) + 1;
        const size_t end = text.find('\n', start);
        // Searches backwards from the line's end, so "0.5", a tab and "1.0" with "nan" becomes
        // "0.5", a tab and "nan". The line must contain a space or a tab, or the search would run
        // on into the line before it.
        const size_t at = text.find_last_of(" \t", end) + 1; // the line's last word
        return text.replace(at, end - at, word);
    };
    for (const Source& source : sources) {
        const std::string command = std::string(source.kind) + " in.txt out.bin";
        write("in.txt", source.text);
        // The unchanged source has to pass first; otherwise the failures below could come from
        // something other than the replaced word.
        ASSERT_EQ(tool("qm-mkdata", command), 0) << source.kind << ": " << read("out.txt");
        for (const int line : source.numberLines)
            for (const char* word : {"nan", "inf", "1e39"}) {
                const std::string text = replaceNumber(source.text, line, word);
                write("in.txt", text);
                EXPECT_NE(tool("qm-mkdata", command), 0) << text;
                const std::string out = read("out.txt");
                const std::string at = "line " + std::to_string(line);
                EXPECT_TRUE(out.find(at + ":") != std::string::npos || out.find(at + "\n") != std::string::npos)
                    << source.kind << " " << line << " " << word << ": " << out;
            }
    }
}

// The fixed pipeline takes a set's "-ffp" file; empty sky text gives the default entries;
// a scene of nothing still ends in its visibility block.
TEST_F(MakeDataToolTest, VariantsDefaultsAndEmptyScenes)
{
    write("cave.txt", "exterior\n diffuse 255 0 0\n");
    write("cave-ffp.txt", "exterior\n diffuse 0 0 255\n");
    write("plain.txt", "");
    write("empty.txt", "name Empty\n");
    ASSERT_EQ(tool("qm-mkdata", "lightset cave.txt cave.ls"), 0) << read("out.txt");
    ASSERT_EQ(tool("qm-mkdata", "lightset cave-ffp.txt cave-ffp.ls"), 0) << read("out.txt");
    ASSERT_EQ(tool("qm-mkdata", "sky plain.txt plain.sky"), 0) << read("out.txt");
    ASSERT_EQ(tool("qm-mkdata", "scene empty.txt empty.ms4"), 0) << read("out.txt");
    const std::string empty = read("empty.ms4");
    // That makes 34 bytes, with one byte for the name's length and five for "Empty".
    ASSERT_EQ(empty.size(), 4u + 1 + 5 + 4 * 4 + 8); // magic, name, four counts, two block counts
    // Without its last 8 bytes the file loses both block counts and ends after 26 bytes, right
    // where the visibility block should begin. The stream is a temporary, so the file is closed
    // before the packer reads it.
    std::ofstream(folder.native() + "/short.ms4", std::ios::binary) << empty.substr(0, empty.size() - 8);
    write("list.txt", ".ls - cave cave.ls\n.ls - cave-ffp cave-ffp.ls\n.sky - plain plain.sky\n"
                      ".ms4 - empty empty.ms4\n.ms4 - short short.ms4\n");
    ASSERT_EQ(tool("qm-pack", "scene000.pak list.txt"), 0) << read("out.txt");
    ASSERT_TRUE(db.build());

    LightSetLibrary fixed(db, [] { return 0; });
    const LightSet* cave = fixed.request("cave");
    ASSERT_NE(cave, nullptr);
    EXPECT_EQ(cave->name, "cave");
    EXPECT_EQ(cave->exterior.colour[LightSetColours::DIFFUSE], (Vector3{0, 0, 1}));
    // A detail level of 1 takes the plain file, as 2 does in the first test, while 0 takes the
    // variant. Red in one source and blue in the other tell them apart.
    LightSetLibrary shaded(db, [] { return 1; });
    ASSERT_NE(shaded.request("cave"), nullptr);
    EXPECT_EQ(shaded.request("cave")->exterior.colour[LightSetColours::DIFFUSE], (Vector3{1, 0, 0}));

    SkyDataManager skies(db, context);
    float tuning[Sky::kRenderTuningCount] = {};
    Sky::setRenderTuning(tuning);
    Sky sky(skies.findOrCreate("plain"));
    EXPECT_TRUE(sky.update(FrameTimeStep{}));
    Sky::setRenderTuning(nullptr);
    // The array started out as zeros and none of the values listed here is zero, so each match
    // shows that update() filled in that entry from the defaults.
    const float expected[Sky::kRenderTuningCount] = {0.5f, 6, 50, 0.5f, 0.4f, 1.0f, 0.9f, 100, 1500, 0.85f, 0.85f, 0.85f};
    for (int i = 0; i < Sky::kRenderTuningCount; ++i)
        EXPECT_FLOAT_EQ(tuning[i], expected[i]) << i;

    SceneDataManager scenes{resourceKind(RK_SCENE_DATA), context};
    ResourceEntry<KzSceneDataInstance>& loaded = scenes.findOrCreate("empty").entry();
    ASSERT_TRUE(loaded.loadHeader(nullptr));
    EXPECT_EQ(loaded.data()->name, "Empty");
    ResourceEntry<KzSceneDataInstance>& cut = scenes.findOrCreate("short").entry();
    EXPECT_FALSE(cut.loadHeader(nullptr));
    // A load that fails part of the way leaves no half-read scene behind for a caller to pick up.
    EXPECT_EQ(cut.data(), nullptr);
}

// A light lights only the models under its light set: one without a light set for a time of
// day is built but warned of.
TEST_F(MakeDataToolTest, LightsCarryTheirLightSetsAndOneWithoutIsWarnedOf)
{
    // The word "lightset" gives one name for all four times of day, and "lightsets" gives a name
    // for each. The light called dark has neither, so it should be warned of four times, once for
    // each time.
    write("lit.txt", "name Lit\nlight point torch 2 0 1 0 lightset warm colour 1 0 0\n"
                     "light point fire 2 0 1 0 lightsets dawn noon dusk night\nlight point dark 2 0 1 0\n");
    ASSERT_EQ(tool("qm-mkdata", "scene lit.txt lit.ms4"), 0) << read("out.txt");
    const std::string out = read("out.txt");
    for (const char* time : {"morning", "day", "evening", "night"})
        EXPECT_NE(out.find(std::string("lit.txt: warning: light dark names no light set for the ") + time +
                           ": it lights nothing then"),
                  std::string::npos)
            << out;
    // The other two lights must not be mentioned at all, which shows that the warnings are tied to
    // the light that lacks a set.
    EXPECT_EQ(out.find("torch"), std::string::npos) << out;
    EXPECT_EQ(out.find("fire"), std::string::npos) << out;

    write("list.txt", ".ms4 - lit lit.ms4\n");
    ASSERT_EQ(tool("qm-pack", "scene000.pak list.txt"), 0) << read("out.txt");
    ASSERT_TRUE(db.build());
    LightDataManager lights{resourceKind(RK_LIGHT), context};
    KzSceneDataInstance::setLightManager(&lights);
    SceneDataManager scenes{resourceKind(RK_SCENE_DATA), context};
    ResourceEntry<KzSceneDataInstance>& lit = scenes.findOrCreate("lit").entry();
    ASSERT_TRUE(lit.loadHeader(nullptr));
    const auto& loaded = lit.data()->lights;
    ASSERT_EQ(loaded.size(), 3u);
    // The single name was copied into all four places when the scene was made, so a reader of the
    // file need not know which of the two words the source used.
    EXPECT_EQ(loaded[0]->lightsets, (std::array<std::string, 4>{"warm", "warm", "warm", "warm"}));
    EXPECT_EQ(loaded[0]->colour, (Vector3{1, 0, 0}));
    EXPECT_EQ(loaded[1]->lightsets, (std::array<std::string, 4>{"dawn", "noon", "dusk", "night"}));
}

TEST_F(MakeDataToolTest, BadTextIsReported)
{
    write("bad.txt", "name X\nlight spot l 1 0 0 0\n");
    EXPECT_NE(tool("qm-mkdata", "scene bad.txt bad.ms4"), 0);
    EXPECT_NE(read("out.txt").find("line 2: light kind must be point or direct"), std::string::npos);
    // The result is the raw wait status, which holds the exit code in its second byte: 2 << 8 is
    // 512, an exit with code 2. The other checks need only tell zero from non-zero, so they do not
    // shift.
    EXPECT_EQ(tool("qm-mkdata", "nothing"), 2 << 8);

    // Text that would make a file the engine refuses is refused by the tool, naming the line.
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"area hall box 0 0 0 1 1 1\nportal p 0 3 0 0 0 1 1 1\n", "line 2: portal p names area 3, which does not exist"},
        {"area hall box 0 0 0 1 1 1\nportal p hall cellar 0 0 0 1 1 1\n", "line 2: portal p names area cellar"},
        {"name X\n\nobject door door01 1 0\n", "line 3: missing or bad fields, expected: object NAME MODEL X Y Z"},
        {"light point torch 2 0 x 0\n", "line 1: missing or bad fields"},
        {"area hall box 0 0 0 1 1\n", "line 1: missing or bad fields, expected: area NAME box"},
        {"light point torch 2 0 1 0 colour 1 0.5\n", "line 1: missing or bad fields"},
        {"light point torch 2 0 1 0 lightsets a b c\n", "line 1: missing or bad fields"},
        {"name X\nlight point torch -5 0 1 0\n", "line 2: light torch: radius out of range"},
        {"light point torch 2 0 1 0 colour 1e30 1 1\n", "line 1: light torch: colour out of range"},
        {"light direct sun 3 0 0 10 0\n", "line 1: light sun: distance out of range"},
        {"name X\nobject door door01 1e30 0 0\n", "line 2: object door: position out of range"},
        {"sprite moon moon 0 -200000 0\n", "line 1: sprite moon: position out of range"},
        {"light point torch 2 0 1e30 0\n", "line 1: light torch: pose out of range"},
        {"waypoints spoiled.wp\n", "spoiled.wp at line 6"},
    };
    // A trigger whose size has a NaN, on the record's sixth line.
    write("spoiled.wp", "\r\n\r\ntype Trigger\r\nid t\r\npose "
                        "0000803F0000000000000000000000000000803F0000000000000000000000000000803F000000000000000000000000"
                        "\r\nsize 0000C07F0000803F0000803F\r\n");
    for (const Case& c : cases) {
        write("bad.txt", c.text);
        EXPECT_NE(tool("qm-mkdata", "scene bad.txt bad.ms4"), 0) << c.text;
        EXPECT_NE(read("out.txt").find(c.message), std::string::npos) << c.text << read("out.txt");
    }
    // A light set's colour beyond 0..10 (2550 on the source's scale).
    write("hot.txt", "exterior\n diffuse 2551 0 0\n");
    EXPECT_NE(tool("qm-mkdata", "lightset hot.txt hot.ls"), 0);
    EXPECT_NE(read("out.txt").find("hot.txt: line 2: colour out of range"), std::string::npos) << read("out.txt");
    write("long.txt", "exterior\n diffuse 1 1 1\nshadow\n\n length 999999999\n");
    EXPECT_NE(tool("qm-mkdata", "lightset long.txt long.ls"), 0);
    EXPECT_NE(read("out.txt").find("long.txt: line 5: shadow out of range"), std::string::npos) << read("out.txt");
    // Sky values out of range, the clouds' speed among them, name their line.
    const std::pair<const char*, const char*> skies[] = {
        {"[day]\n(clouds)\ncloudsspeed 1e39\n", "sky.txt: line 3: cloudsspeed out of range"},
        {"[day]\n(clouds)\ncloudsspeed 1e30\n", "sky.txt: line 3: cloudsspeed out of range"},
        {"[day]\n(clear)\n\nfogtime 100, 1e30\n", "sky.txt: line 4: fogtime out of range"},
        // A word that is no number, which the engine's importer would pass over to a later line.
        {"[day]\n(clear)\ncloudsspeed nan\nskycolor 1 1 1\n", "sky.txt: bad number at line 3"},
        {"[day]\n(clear)\ncloudsspeed inf\n", "sky.txt: bad number at line 3"},
        {"[day]\n(clear)\nskycolor 1 nan 1\n", "sky.txt: bad number at line 3"},
    };
    for (const auto& [text, message] : skies) {
        write("sky.txt", text);
        EXPECT_NE(tool("qm-mkdata", "sky sky.txt room.sky"), 0) << text;
        EXPECT_NE(read("out.txt").find(message), std::string::npos) << text << read("out.txt");
    }
    // Rain values beyond the scene's bound, and drops too high for their 16 bits.
    write("rain.txt", "splash_texture s\nuser_min 0 1e30 0\n");
    EXPECT_NE(tool("qm-mkdata", "rain rain.txt room.rain"), 0);
    EXPECT_NE(read("out.txt").find("line 2: can't read [user_min]"), std::string::npos) << read("out.txt");
    write("raindata.txt", "grid 1 1\norigin 0 0 0\ncell 0 0 5000\n");
    EXPECT_NE(tool("qm-mkdata", "raindata raindata.txt room.raindata"), 0);
    EXPECT_NE(read("out.txt").find("line 3: can't read [cell]"), std::string::npos) << read("out.txt");
    // A sprite's depth past the bound of its render key.
    write("screen.txt", "sprite back back 0 0 1024 768 1e30\n");
    EXPECT_NE(tool("qm-mkdata", "sprite screen.txt screen.sprite"), 0);
    EXPECT_NE(read("out.txt").find("depth out of range"), std::string::npos) << read("out.txt");
    // Areas may be named, or come after the portal.
    write("good.txt", "portal p hall -1 0 0 0 1 1 1 door d\narea hall box 0 0 0 1 1 1\n");
    EXPECT_EQ(tool("qm-mkdata", "scene good.txt good.ms4"), 0) << read("out.txt");
}

} // namespace
} // namespace qm

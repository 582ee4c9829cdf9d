// Seeds of the setup.ini option readers, of still frames from a variable table, of packaged
// light sets and of ambient-sound specs.
#include "Seeds.h"
#include "core/config/IniFile.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "game/GameSetup.h"
#include "input/InputManager.h"
#include "input/InputVirtualDevices.h"
#include "scene/LightSet.h"

namespace qm::fuzz {

namespace {

// Makes inputs in two ways and hands them to seeds.put under a harness name. The ini defaults and
// the packed light set come from engine writers run on objects filled here, while the odd ini, the
// still-frame table and the ambient sounds are literal text. The four functions share nothing but
// seeds. A failed write is reported without leaving the function, so the put after it still runs.
void setupIni(Seeds& seeds)
{
    InputManager input;
    IniFile config;
    GameSetup setup;
    setup.attachConfig(config, "");
    setup.attachInput(&input.virtualDevices());
    GameOptions options;
    setup.setDefaults(options);
    // Set after setDefaults so that the defaults cannot overwrite them.
    options.video.shadows = 2;
    options.mouseSense = 75.5f;
    setup.writeToConfig(options);
    MemoryStream text;
    if (config.writeAll(text) < 0)
        seeds.fail("setup_ini: the options do not write");
    seeds.put("setup_ini", "defaults", bytesOf(text));
    // Values that are hard to parse: a width of 99999999999, past 32 bits, gamma as nan, a word
    // for shadows where the options hold a number, and an infinite crosshair size.
    seeds.put("setup_ini", "odd",
              std::string_view("[video]\nres_width = 99999999999\ngamma = nan\nshadows = SOFT\naa = 16x\n"
                               "[sound]\nmaster = 7\nmusic = text\n[mouse]\nsense = -5\n[camera]\ncrosshair = 1e12\n"
                               "crosshair_size = inf\ninvert_camera = yes\n[keys]\nforward_0 = W\nforward_1 = nothing\n"));
}

void stillFrames(Seeds& seeds)
{
    // The columns are uneven on purpose of coverage: row 3 has a u but no v, du or dv, order
    // 3000000000 is above the signed 32-bit maximum of 2147483647, and onDown is a string in row 1
    // but a number in row 2.
    seeds.put("still_frames", "table",
              std::string_view("sf {\n name { \"1\" = \"btn\"\n \"2\" = \"btn\"\n \"3\" = \"skip\" }\n"
                               " tag { \"1\" = 1\n \"2\" = 2\n \"3\" = 3 }\n"
                               " u { \"1\" = 32\n \"2\" = 0\n \"3\" = 1 }\n v { \"1\" = 32\n \"2\" = 0 }\n"
                               " du { \"1\" = 32\n \"2\" = 64 }\n dv { \"1\" = 32\n \"2\" = 64 }\n"
                               " image_dx { \"1\" = 64\n \"2\" = 0 }\n image_dy { \"1\" = 64\n \"2\" = 128 }\n"
                               " image { \"1\" = \"button\"\n \"2\" = \"button\"\n \"3\" = \"button\" }\n"
                               " ignore { \"3\" = false }\n order { \"1\" = 5\n \"2\" = 3000000000 }\n"
                               " attached { \"1\" = true }\n particle { \"2\" = \"fire\" }\n"
                               " onDown { \"1\" = \"onPress\"\n \"2\" = 5 }\n"
                               " text { \"2\" = \"menu.start\" }\n font { \"2\" = \"menu\" }\n}\n"
                               "locales {\n menu {\n  start = \"Start\"\n }\n}\n"));
}

void lightSet(Seeds& seeds)
{
    LightSet set;
    set.name = "cave";
    set.shadowPower = 3.0f;
    set.exterior.colour[LightSetColours::DIFFUSE] = {0.5f, 0.25f, 0.0f};
    MemoryStream record;
    StreamWriter out(record);
    set.write(out);
    MemoryStream file;
    // The plain record goes to one stream and its packed form to a second, which is the one
    // stored.
    if (record.writePacked(file, true, 9) < 0)
        seeds.fail("light_set: the record does not pack");
    seeds.put("light_set", "cave", bytesOf(file));
}

void ambientSounds(Seeds& seeds)
{
    // Here town mixes a nested table, square, with plain strings beside it. Keys holding ':' or
    // '>' are quoted.
    seeds.put("ambient_sounds", "zones",
              std::string_view("sounds {\n ambient {\n  town {\n   square {\n    birds = \"2;5\"\n"
                               "    \"music:theme\" = \"\"\n    \"enabled>theme\" = false\n   }\n"
                               "   sign = \"#creak\"\n   bell = \"effect:bell\"\n  }\n }\n}\n"));
}

} // namespace

void writeReaderSeeds(Seeds& seeds)
{
    setupIni(seeds);
    stillFrames(seeds);
    lightSet(seeds);
    ambientSounds(seeds);
}

} // namespace qm::fuzz

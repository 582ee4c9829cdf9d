// The real program places an effect made by qm-mkdata through a particle waypoint of a
// scene that also holds a sprite screen; scripts drive both, and both survive a save and a
// load, while a script that kept the particle from before the load is refused.
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// The waits raise shorter limits to kShortestLimit, so these 60 s act as 240 s of the main
// thread's processor time, or 1200 s of wall time.
constexpr auto kTimeout = 60s;

// game_start saves before it creates the timer, and drive loads that save 0.3 s later. LOADED lets
// drive do its work once, even if the timer calls it again. No function fx_done is defined:
// calling it logs the line the test waits for.
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('fx: load ' .. tostring(game:load('yard')))
  local fire = probe:placeParticle('fire--crate.lid', 'flame')
  log('fx: class ' .. fire:classof() .. ' ' .. tostring(fire.visible))
  fire.pause = true
  log('fx: paused ' .. tostring(fire.pause))
  local smoke = probe:placeParticle('chimney', '-flame')
  log('fx: smoke ' .. tostring(smoke.visible))
  local screen = world:sprite('hall')
  log('fx: sprite ' .. screen:classof() .. ' ' .. screen:element_count() .. ' ' ..
      tostring(screen:element_visible('door')))
  screen:element_show('door')
  log('fx: hidden ' .. tostring(fire:hide_sprite('hall')) .. ' ' .. screen:particle_count())
  KEPT = fire
  log('fx: saved ' .. tostring(probe:save() > 0))
  local d = timersAPI:getGlobal():create('driver', 0.3); d:setEvent(6, 'drive')
end
function drive(timer)
  if LOADED then return end
  LOADED = true
  log('fx: loaded ' .. tostring(probe:load() > 0))
  local fire = world:particle('fire')
  log('fx: after load ' .. fire:classof() .. ' ' .. tostring(fire.pause))
  local screen = world:sprite('hall')
  log('fx: door ' .. tostring(screen:element_visible('door')) .. ' ' .. screen:particle_name(0))
  log('fx: kept ' .. tostring(KEPT.pause))
  call('fx_done')
end
)";

TEST(ParticlesProgram, ScriptsDriveAPlacedEffectAndASpriteThatSurviveASaveAndALoad)
{
    ProgramRun run;
    // This must come before the package is saved: it creates bin/data, and its copy of demo000.pak
    // would fail on a file already there.
    run.install(true, "quenmire_probe");
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "fx", kScript));
    // The scene has no object named crate, though the waypoint 'fire--crate.lid' names one; the
    // log must report that, and the effect must still be placed. The script finds the sprite as
    // hall, while screen names its data.
    ASSERT_TRUE(run.addData(writer, "scene", "ms4", "yard", "name yard\nsprite hall screen 0 0 0\n"));
    ASSERT_TRUE(run.addData(writer, "sky", "sky", "yard", "[day]\n(clear)\nskycolor 128 128 255\n"));
    ASSERT_TRUE(run.addData(writer, "lightset", "ls", "yard_default", "exterior\n diffuse 255 128 0\n"));
    // Two elements give the element_count of 2 in the log. The door is expected hidden until the
    // script shows it, so finding it visible after the load proves its state was saved.
    ASSERT_TRUE(run.addData(writer, "sprite", "mh4", "screen",
                            "sprite background plate 0 0 1024 768 0.9\nsprite door door 100 200 64 128 0.5\n"));
    ASSERT_TRUE(run.addData(writer, "effect", "effect", "flame",
                            "name flame\nmax 50\nlayer sparks\n  velocity 0 1 0\n  lifetime 2\n"
                            "  emission 0:20\n  particle alpha 1:0\n"));
    // Replaces the demo package that install copied.
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [fx_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << exit.errors;
    EXPECT_EQ(exit.code, 0) << exit.errors;
    const std::vector<std::string> log = run.logMessages();
    const std::string text = joined(log);
    // Texts match as prefixes and other lines may lie between. The released message comes before
    // "kept nil" because KEPT.pause is read while that line's text is still being built.
    EXPECT_TRUE(inOrder(log, {"log():fx: load true", "Can't find game object with name [crate]",
                              "log():fx: class Particle true", "log():fx: paused true", "log():fx: smoke false",
                              "log():fx: sprite Sprite 2 false", "log():fx: hidden true 1", "log():fx: saved true",
                              "log():fx: loaded true", "log():fx: after load Particle true",
                              "log():fx: door true fire", "Particle: object was released", "log():fx: kept nil"}))
        << text;
    // inOrder skips lines it does not expect, so this searches the whole log.
    EXPECT_EQ(text.find("for loading"), std::string::npos) << text;
}

} // namespace
} // namespace qm::test

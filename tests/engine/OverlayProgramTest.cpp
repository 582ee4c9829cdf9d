// The real program's overlay with a scene around it: an image follows a model's action
// zone until the model goes, another shows a particle effect, and a movie's end reaches
// the image's handler, which starts the movie again.
#include "ModelPackage.h"
#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 60s;

// game_start makes three images, held in globals so that later handlers can reach them. Each end
// of the movie calls onClipEnd: the first starts the clip again, and the second compares the tag's
// place with the zone's, both as text with three decimals, then deletes the crate. By then the
// program has drawn for two plays of the clip, so the tag has had time to follow. The last call
// waits for a timer of 0.3, which leaves frames after the deletion in which the broken link can be
// reported, once or wrongly more often.
const char* const kScript = R"(
function system_reset() end
function game_start()
  log('overlay: load ' .. tostring(game:load('yard')))
  world.camera = 6
  TAG = stillframe:create('tag')
  log('overlay: bad action ' .. tostring(TAG:attachModel('crate', 'nope')))
  log('overlay: link ' .. tostring(TAG:attachModel('crate', 'open')))
  SPARK = stillframe:create('spark')
  log('overlay: no smoke ' .. tostring(SPARK:setParticle('smoke')))
  log('overlay: flame ' .. tostring(SPARK:setParticle('flame')))
  CLIP = stillframe:create('clip')
  CLIP:setEvent(6, 'onClipEnd')
  log('overlay: video ' .. tostring(CLIP:setVideo('clip')))
end
ENDS = 0
function onClipEnd(img)
  ENDS = ENDS + 1
  log('overlay: movie ended ' .. ENDS)
  if ENDS == 1 then
    log('overlay: again ' .. tostring(img:setVideo('clip')))
    return
  end
  if ENDS > 2 then return end
  local at = string.format('%.3f %.3f', TAG.x, TAG.y)
  log('overlay: follows ' .. tostring(at == probe:zoneOnScreen('crate', 0)))
  log('overlay: deleted ' .. tostring(probe:deleteModel('crate')))
  local t = timersAPI:getGlobal():create('later', 0.3); t:setEvent(6, 'later')
end
function later(timer)
  if DONE then return end
  DONE = true
  call('overlay_done') -- its error message flushes the log
end
)";

// Only the quad, the bone and the zone that the tag is attached to; the script asks for zone 0,
// which is this one.
const std::string kChest = chestModel(" bone root\nzone open 0 1 0 0.5 0.5 0.5 bone root\n");

// A file made by one of the engine's tools ("qm-movie ... <path>").
std::vector<uint8_t> madeBy(ProgramRun& run, const std::string& tool, const std::string& arguments)
{
    // The path goes last on the command line, where the tool writes its output. A tool that fails
    // gives an empty vector, which the caller has to check.
    const std::string path = run.native("made." + tool);
    const std::string command = std::string(QM_BINARY_DIR) + "/bin/" + tool + " " + arguments + " " + path;
    if (std::system(command.c_str()) != 0)
        return {};
    return fileBytes(path);
}

TEST(OverlayProgram, AnImageFollowsAModelZoneAndAMovieEndReachesItsHandler)
{
    ProgramRun run;
    run.install(true, "quenmire_probe");
    // Opened for appending, so the lines already installed stay. The temporary stream closes at
    // the end of the statement, so the line is on disk before the program starts.
    std::ofstream(run.native("bin/data.txt"), std::ios::app) << ".bik >> movies\n";
    // 5 frames at 10 a second last half a second, so the two plays the script waits for take about
    // one second of the 60 allowed.
    const std::vector<uint8_t> clip = madeBy(run, "qm-movie", "--frames 5 --rate 10");
    ASSERT_FALSE(clip.empty());
    PackageWriter writer(0, 0);
    ASSERT_TRUE(run.addScript(writer, "overlay", kScript));
    ASSERT_TRUE(writer.add({".bik", "movie", "clip", clip, 0, false}));
    // The package holds an effect named flame but none named smoke, which is why setParticle must
    // refuse the one and take the other.
    ASSERT_TRUE(writer.add({".effect", "", "flame",
                            fileBytes(run.makeData("effect", "effect", "flame",
                                                   "name flame\nmax 50\nlayer sparks\n  velocity 0 1 0\n"
                                                   "  lifetime 2\n  emission 0:20\n"))}));
    ASSERT_FALSE(addModel(run, writer, "chest", kChest).empty());
    ASSERT_TRUE(run.addData(writer, "scene", "ms4", "yard", "name yard\nobject crate chest 0 0 -5\n"));
    ASSERT_TRUE(run.addSceneLighting(writer, "yard"));
    ASSERT_TRUE(writer.save(run.native("bin/data/demo000.pak")));

    const ProgramExit exit = run.runUntilLogged("Can't call undefined script function [overlay_done]", kTimeout);
    ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
    EXPECT_EQ(exit.code, 0);

    const std::vector<std::string> log = run.logMessages();
    // Both refusals come before the matching successes, so they also show that a failed call
    // leaves the image usable: the tag is linked after the unknown zone, and the spark takes the
    // flame after the missing effect.
    EXPECT_TRUE(inOrder(log, {"log():overlay: load true", "model [crate] action name invalid: >>[nope]<< ",
                              "log():overlay: bad action false", "log():overlay: link true",
                              "Can't create particle [smoke] for sf [spark]", "log():overlay: no smoke false",
                              "log():overlay: flame true",
                              "log():overlay: video true", "log():overlay: movie ended 1", "log():overlay: again true",
                              "log():overlay: movie ended 2", "log():overlay: follows true",
                              "log():overlay: deleted true"}))
        << joined(log);
    // The freed model's link is reported once, then the image stops following.
    EXPECT_EQ(countStartingWith(log, "Broken link to game object ["), 1u) << joined(log);
}

} // namespace
} // namespace qm::test

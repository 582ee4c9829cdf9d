// Seeds of the animation harnesses: an animation with two tracks, an item, events and a
// particle link, its events text and sequence texts, made by the engine's writers.
#include "AnimationStandIns.h"
#include "Seeds.h"
#include "StandInObjects.h"
#include "animation/AnimationController.h"
#include "animation/AnimationDataManager.h"
#include "animation/KzAnimData.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceContext.h"

namespace qm::fuzz {
namespace {

// Fills the seed corpus for the animation harnesses. One helper builds animation data field by
// field and the other drives a real controller; both serialise into a memory stream and hand the
// bytes to the shared Seeds object under a harness name and a file name. The event and sequence
// texts need no writer and are stored as literals. A write that returns zero or less is reported
// through Seeds as a failure.
void writeAnimation(Seeds& seeds)
{
    KzAnimData data;
    data.frameCount = 4;
    data.flags = KzAnimData::LOOP;
    // Both tracks get the same range and channel entries and differ only in the bone name.
    for (const char* bone : {"hips", "root"}) {
        AnimationTrack track;
        track.boneName = bone;
        track.rangeStart = 1;
        track.rangeEnd = 3;
        track.channels[AnimationTrack::TX] = {1, 0, 2};
        track.channels[AnimationTrack::RW] = {0, 3, 3};
        data.tracks.push_back(track);
    }
    data.values = {0.0f, 1.0f, 2.0f, 1.0f};
    data.items.push_back({2, "walk", 0.16, 1.0, 0.0, 1.0, 1.0});
    data.events.push_back({"sound=step", 1, 2});
    ParticleLink link;
    link.name = "dust";
    data.particleLinks.push_back(link);
    MemoryStream file(true);
    // An empty result counts as a failure too, since a seed without bytes would be of no use.
    if (data.write(file) <= 0)
        seeds.fail("anim_data: cannot write");
    seeds.put("anim_data", "walk.ani4", bytesOf(file));
}

// A controller whose body plays "walk" with a background sequence and whose face plays it
// on channel 3.
void writeController(Seeds& seeds)
{
    // Each object here is built from references to earlier ones, so the declaration order matters:
    // the controller is destroyed first and the paths last.
    AppPaths paths;
    FilePackageDBData db(paths);
    TimeManager clocks;
    QuietSession session;
    ResourceContext context{db, clocks, session};
    AnimationDataManager animations(context);
    StandInAnimationOwner owner;
    AnimationController controller(owner, animations);
    AnimationSequence sequence;
    sequence.flags = AnimationSequence::BACKGROUND;
    sequence.items.push_back({AnimationSequenceItem::COUNT_PLAYS | AnimationSequenceItem::LOOPS, "walk", 1.04, 0.5,
        0.0, 2.0, 1.0});
    sequence.items.push_back({AnimationSequenceItem::REVERSE, "walk", 1.04, 0.3, 0.2, 1.0, 2.0});
    controller.layer(0).playSequence(sequence, 0, false, false, false);
    // The same two items are used again; only the background flag is dropped before the second
    // layer plays them.
    sequence.flags = 0;
    controller.layer(1).playSequence(sequence, 3, false, false, false);
    MemoryStream out(true);
    // Saved after both layers have started, so one record covers the two of them.
    if (controller.save(out) <= 0)
        seeds.fail("anim_layers: cannot write");
    seeds.put("anim_layers", "walk.layers", bytesOf(out));
    controller.release();
}

} // namespace

// Runs the two writers, then adds the texts. The writers share nothing but the Seeds object, so
// neither depends on the other having run.
void writeAnimationSeeds(Seeds& seeds)
{
    writeAnimation(seeds);
    writeController(seeds);
    // Mixes line endings (one CRLF, then bare LF) and range forms, two dots in the first lines and
    // a single dot in the last.
    seeds.put("anim_events", "walk.events", std::string_view("12..30 sound=step\r\n1..2 say=hello there\n3.4 x\n"));
    seeds.put("anim_sequence", "plain.txt", std::string_view("[walk]"));
    seeds.put("anim_sequence", "full.txt", std::string_view("&0.5[x0.25walk x3,2] 0[-run 2] [zed]"));
    // Several malformed or odd items in one line; the last bracket is never closed, so the text
    // ends inside an item.
    seeds.put("anim_sequence", "errors.txt", std::string_view("x0.5[walk] [walk,x2] [walk,0] [walk"));
}

} // namespace qm::fuzz

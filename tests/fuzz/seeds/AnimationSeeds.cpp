// Seeds of the animation harnesses: an animation with two tracks, an item, events and a
// particle link, its events text and sequence texts, made by the engine's writers.
#include "Seeds.h"
#include "animation/KzAnimData.h"
#include "core/stream/MemoryStream.h"

namespace qm::fuzz {
namespace {

void writeAnimation(Seeds& seeds)
{
    KzAnimData data;
    data.frameCount = 4;
    data.flags = KzAnimData::LOOP;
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
    if (data.write(file) <= 0)
        seeds.fail("anim_data: cannot write");
    seeds.put("anim_data", "walk.ani4", bytesOf(file));
}

} // namespace

void writeAnimationSeeds(Seeds& seeds)
{
    writeAnimation(seeds);
    seeds.put("anim_events", "walk.events", std::string_view("12..30 sound=step\r\n1..2 say=hello there\n3.4 x\n"));
    seeds.put("anim_sequence", "plain.txt", std::string_view("[walk]"));
    seeds.put("anim_sequence", "full.txt", std::string_view("&0.5[x0.25walk x3,2] 0[-run 2] [zed]"));
    seeds.put("anim_sequence", "errors.txt", std::string_view("x0.5[walk] [walk,x2] [walk,0] [walk"));
}

} // namespace qm::fuzz

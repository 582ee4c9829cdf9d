// Saved animation controllers (both layers and their instances) loaded for a model whose
// package holds the animation "walk": what loads plays a few steps, blends its bones and
// saves again; what was saved loads back.
#include "AnimationStandIns.h"
#include "FuzzSupport.h"
#include "StandInObjects.h"
#include "animation/AnimationController.h"
#include "animation/AnimationDataManager.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "resources/manager/ResourceContext.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Drives an animation controller, restored from the input, against a real package on disk. One
// function makes the bytes of a small animation, and the shared struct packs them, indexes the
// package and offers it as a resource context. The entry point builds that struct once, then gives
// each input its own manager, owner and controller. A controller that loads is pushed, stepped,
// saved, popped and released, in that order.
std::vector<std::uint8_t> walkFile()
{
    qm::KzAnimData walk;
    walk.frameCount = 26;
    walk.flags = qm::KzAnimData::LOOP;
    for (const char* bone : {"hips", "jaw", "root"}) {
        qm::AnimationTrack track;
        track.boneName = bone;
        track.rangeEnd = 25;
        track.channels[qm::AnimationTrack::TX] = {0, 0, 25};
        track.channels[qm::AnimationTrack::RW] = {2, 3, 5};
        walk.tracks.push_back(track);
    }
    // Each of the 26 values equals its index, 0 to 25, and all three tracks carry the same channel
    // entries.
    for (int f = 0; f < 26; ++f)
        walk.values.push_back(float(f));
    walk.events.push_back({"sound=step", 3, 9});
    qm::MemoryStream out(true);
    walk.write(out);
    return std::vector<std::uint8_t>(out.data(), out.data() + out.size());
}

// Member order matters: the database is built on the paths and the context on the database, clocks
// and session, so each must be declared after what it uses.
struct Animations {
    Animations()
    {
        const std::string rules = "[anim#.pak]\n.ani4 >> anims\n";
        // The rules text and the package must be on disk, and the paths set, before the database
        // is built, or the lookup of "walk" fails and the process aborts.
        qm::fuzz::writeFile("data.txt", {reinterpret_cast<const std::uint8_t*>(rules.data()), rules.size()});
        qm::PackageWriter writer(0, 0);
        writer.add({".ani4", "", "walk", walkFile(), 0, false});
        writer.save(qm::fuzz::folder().engine("anim000.pak"));
        paths.setupFor(qm::fuzz::folder().engine("game.exe"), qm::fuzz::folder().engine("appdata"));
        if (!db.build() || db.findFile(".ani4", "walk", "") == 0)
            std::abort(); // the harness would fuzz nothing
    }
    qm::AppPaths paths;
    qm::FilePackageDBData db{paths};
    qm::TimeManager clocks;
    qm::fuzz::QuietSession session;
    qm::ResourceContext context{db, clocks, session};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    static Animations shared;
    // Made anew for each input, unlike the shared context, so its state does not carry over to the
    // next one.
    qm::AnimationDataManager animations(shared.context);
    qm::fuzz::StandInAnimationOwner owner;
    {
        qm::AnimationController controller(owner, animations);
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        if (controller.load(in) < 0)
            return 0;
        controller.push();
        for (int i = 0; i < 4; ++i) {
            // Four steps of 0.0125 advance 0.05 in all, with the flag going true, false, true,
            // false.
            controller.update(0.0125, i % 2 == 0);
            controller.updateSkeleton();
        }
        controller.takeRootMotion();
        qm::MemoryStream out(true);
        const int32_t written = controller.save(out);
        if (written <= 0)
            std::abort();
        qm::MemoryStream back(out.data(), written);
        qm::AnimationController copy(owner, animations);
        // Loading must consume exactly the bytes that were saved; the restored contents are not
        // compared.
        if (copy.load(back) != written)
            std::abort();
        controller.pop();
        copy.release();
        controller.release();
    }
    return 0;
}

// Skeletal animation of a frame: 100 models of 60 bones, each with two layers of two
// blending instances, advanced one fixed step, sampled, blended and turned into bone
// matrices; beside it a bare sampler over the same tracks and frames (two keys per
// channel, interpolation, one quaternion slerp per sample, the samples added by weight the
// short way from the bone's rotation, the model-space poses). The bare sampler keeps its own
// clock: each frame it moves every instance's play position on by the step, 25 frames a
// second over the animation's length, wrapping, and takes its keys from there (the fade
// weights it reads from the engine's instances). Check: after every timed frame (outside the
// timing) every instance's play position equals the bare clock's and both sides hold the same
// poses, so a frame skipped or a pose kept fails. Goal: the engine at most twice the bare
// sampler per bone.
#include "animation/AnimationController.h"
#include "animation/AnimationDataManager.h"
#include "animation/AnimationInstance.h"
#include "animation/AnimationLayer.h"
#include "animation/AnimationOwner.h"
#include "animation/AnimationSequence.h"
#include "animation/KzAnimData.h"
#include "core/math/BoneTransform.h"
#include "core/math/Pose.h"
#include "core/math/Quaternion.h"
#include "core/paths/AppPaths.h"
#include "core/session/LoadingSession.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "platform/os/NativePath.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "resources/manager/ResourceContext.h"

#include "BenchReport.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int32_t kModels = 100;
constexpr int32_t kBones = 60;
constexpr uint32_t kFrames = 50;

std::string boneName(int32_t i)
{
    return "bone" + std::to_string(100 + i);
}

// Every bone turns about y and moves up over the frames, with its own phase.
std::vector<uint8_t> animationFile(float phase)
{
    KzAnimData data;
    data.frameCount = kFrames;
    data.flags = KzAnimData::LOOP;
    for (int32_t b = 0; b < kBones; ++b) {
        AnimationTrack track;
        track.boneName = boneName(b);
        track.rangeEnd = int32_t(kFrames) - 1;
        const auto channel = [&](AnimationTrack::Channel c, auto value) {
            const int32_t first = int32_t(data.values.size());
            for (uint32_t f = 0; f < kFrames; ++f)
                data.values.push_back(value(float(f)));
            track.channels[c] = {0, first, int32_t(data.values.size()) - 1};
        };
        const float k = phase + 0.05f * float(b);
        channel(AnimationTrack::TY, [&](float f) { return 0.01f * f + k; });
        channel(AnimationTrack::RY, [&](float f) { return std::sin(0.05f * f + k); });
        channel(AnimationTrack::RW, [&](float f) { return std::cos(0.05f * f + k); });
        data.tracks.push_back(track);
    }
    MemoryStream out(true);
    data.write(out);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

class QuietSession final : public LoadingSession {
public:
    void updateProgress(int32_t, float) override {}
    std::recursive_mutex& loaderLock() override { return lock_; }

private:
    std::recursive_mutex lock_;
};

// A chain-and-fan skeleton whose bones keep model-space poses, as a model's would.
class BenchModel final : public AnimationOwner, public AnimatedSkeleton {
public:
    BenchModel() : current_(kBones), poses_(kBones) {}

    const char* objectName() const override { return "bench"; }
    const char* modelResourceName() const override { return "bench_model"; }
    AnimatedSkeleton& skeleton() override { return *this; }
    void runAnimationEvent(const char*, const AnimationEvent&, bool) override {}
    void startAnimationParticle(const ParticleLink&) override {}
    void removeAnimationParticle(const ParticleLink&) override {}

    int32_t boneCount() const override { return kBones; }
    std::string_view boneName(int32_t b) const override { return names()[size_t(b)]; }
    bool needsSynchronising() const override { return false; }
    int32_t orderedBone(int32_t i) const override { return i < kBones ? i : -1; }
    BoneTransform& currentTransform(int32_t b) override { return current_[size_t(b)]; }
    const BoneTransform& bindTransform(int32_t) const override { return bind_; }
    float channelWeight(int32_t, uint32_t c) const override { return c == 0 || c == 3 ? 1.0f : 0.0f; }
    bool hasParent(int32_t b) const override { return b != 0; }
    bool carriesMovement(int32_t b) const override { return b == 0; }
    void finishBone(int32_t b) override
    {
        const BoneTransform& t = current_[size_t(b)];
        Pose& pose = poses_[size_t(b)];
        quaternionToMatrix3(t.rotation, pose.rotation);
        pose.translation = t.translation;
        if (b > 0)
            multiplyPoses(pose, poses_[size_t((b - 1) / 2)]);
    }

    const Pose& pose(int32_t b) const { return poses_[size_t(b)]; }
    const BoneTransform& current(int32_t b) const { return current_[size_t(b)]; }

private:
    static const std::vector<std::string>& names()
    {
        static const std::vector<std::string> all = [] {
            std::vector<std::string> n;
            for (int32_t b = 0; b < kBones; ++b)
                n.push_back(::boneName(b));
            return n;
        }();
        return all;
    }

    std::vector<BoneTransform> current_;
    std::vector<Pose> poses_;
    BoneTransform bind_;
};

struct AnimationPackage {
    AnimationPackage()
        : folder(std::filesystem::temp_directory_path() / ("bench_animation_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "data.txt") << "[anim#.pak]\n.ani4 >> anims\n";
        PackageWriter writer(0, 0);
        int i = 0;
        for (const char* name : {"walk", "run", "talk", "blink"})
            writer.add({".ani4", "", name, animationFile(float(i++)), 0, false});
        const std::string root = os::fromNativePath(folder.string());
        ok = writer.save(root + "\\anim000.pak") &&
            paths.setupFor(root + "\\game.exe", root + "\\appdata") == AppPaths::kLaunchMode && db.build();
    }
    ~AnimationPackage() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    AppPaths paths;
    FilePackageDBData db{paths};
    TimeManager clocks;
    QuietSession session;
    ResourceContext context{db, clocks, session};
    bool ok = false;
};

// One channel's value at a frame, read as the data lays it out.
inline float channelAt(const TrackChannel& c, const float* pool, int32_t frame, float identity)
{
    if (c.firstValue < 0)
        return identity;
    const int32_t i = frame < c.firstFrame ? 0 : std::min(frame - c.firstFrame, c.lastValue - c.firstValue);
    return pool[c.firstValue + i];
}

BoneTransform bareKey(const AnimationTrack& t, const float* pool, int32_t frame)
{
    const int32_t j = frame < t.rangeStart ? 0 : std::min(frame, t.rangeEnd) - t.rangeStart;
    const auto& c = t.channels;
    BoneTransform out;
    out.translation = {channelAt(c[AnimationTrack::TX], pool, j, 0), channelAt(c[AnimationTrack::TY], pool, j, 0),
                       channelAt(c[AnimationTrack::TZ], pool, j, 0)};
    out.scale = {channelAt(c[AnimationTrack::SX], pool, j, 1), channelAt(c[AnimationTrack::SY], pool, j, 1),
                 channelAt(c[AnimationTrack::SZ], pool, j, 1)};
    out.rotation = {channelAt(c[AnimationTrack::RX], pool, j, 0), channelAt(c[AnimationTrack::RY], pool, j, 0),
                    channelAt(c[AnimationTrack::RZ], pool, j, 0), channelAt(c[AnimationTrack::RW], pool, j, 1)};
    return out;
}

BoneTransform bareSample(const KzAnimData& anim, size_t track, int32_t a, int32_t b, float t)
{
    const AnimationTrack& tr = anim.tracks[track];
    const BoneTransform x = bareKey(tr, anim.values.data(), a);
    const BoneTransform y = bareKey(tr, anim.values.data(), b);
    BoneTransform out;
    out.translation = y.translation * t + x.translation * (1.0f - t);
    out.scale = y.scale * t + x.scale * (1.0f - t);
    slerpQuaternion(x.rotation, out.rotation, y.rotation, t);
    return out;
}

constexpr double kStep = 0.0125;

// A playing instance with the data it plays and its layer, resolved before the timing, and
// the bare clock's play position and keys of it.
struct Playing {
    const AnimationInstance* instance;
    const KzAnimData* anim;
    size_t layer;
    double position = 0.0;
    int32_t frameA = 0;
    int32_t frameB = 0;
    double fraction = 0.0;

    // One step on: 25 frames a second over the last frame, wrapping past the end.
    void advance(double step)
    {
        const AnimationInstance& i = *instance;
        position += double(i.speed) * double(i.direction) * step * i.inverseLastFrame * 25.0;
        if (position > 1.0)
            position -= std::ceil(position) - 1.0;
        frameA = int32_t(double(i.lastFrame) * position);
        frameB = frameA + 1;
        fraction = double(i.lastFrame) * (position - double(frameA) * i.inverseLastFrame);
    }
};

std::vector<std::vector<Playing>> playingOf(const std::vector<std::unique_ptr<AnimationController>>& controllers,
                                            AnimationDataManager& animations)
{
    std::vector<std::vector<Playing>> out;
    for (const auto& c : controllers) {
        out.emplace_back();
        for (size_t layer = 0; layer < 2; ++layer)
            for (const auto& instance : c->layer(layer).instances)
                if (const KzAnimData* anim = animations.findOrCreate(instance->name().c_str()).entry().data())
                    out.back().push_back({instance.get(), anim, layer, instance->position});
    }
    return out;
}

// The bare form of the controllers' frame: for each layer, every playing instance's sample
// of a bone (the movement bone's is its bind, its motion aside) taken the short way from the
// bone's current rotation and added by the instance's weight, then normalised; then the
// model-space poses down the chain-and-fan skeleton.
struct BareModel {
    std::vector<BoneTransform> current;
    std::vector<Pose> poses = std::vector<Pose>(kBones);
};

void bareBone(const std::vector<Playing>& playing, int32_t b, BoneTransform& current)
{
    const BoneTransform bind;
    for (size_t layer = 0; layer < 2; ++layer) {
        Quaternion q{};
        Vector3 t{};
        bool any = false;
        for (const Playing& p : playing) {
            const AnimationInstance& i = *p.instance;
            if (p.layer != layer || !i.envelope.active)
                continue;
            const double f = p.fraction;
            const BoneTransform s = b == 0 ? bind
                : f == 0.0                 ? bareKey(p.anim->tracks[size_t(b)], p.anim->values.data(), p.frameA)
                : f == 1.0                 ? bareKey(p.anim->tracks[size_t(b)], p.anim->values.data(), p.frameB)
                                           : bareSample(*p.anim, size_t(b), p.frameA, p.frameB, float(f));
            const Quaternion& c = current.rotation;
            const Quaternion& r = s.rotation;
            const bool flip = r.x * c.x + r.y * c.y + r.z * c.z + r.w * c.w < 0.0f;
            const float w = i.weight;
            q = flip ? Quaternion{q.x - (r.x + c.x) * w, q.y - (r.y + c.y) * w, q.z - (r.z + c.z) * w,
                                  q.w - (r.w + c.w) * w}
                     : Quaternion{q.x + (r.x - c.x) * w, q.y + (r.y - c.y) * w, q.z + (r.z - c.z) * w,
                                  q.w + (r.w - c.w) * w};
            t = t + (s.translation - current.translation) * w;
            any = true;
        }
        if (!any) {
            if (layer == 0)
                current = bind;
            continue;
        }
        current.rotation = {current.rotation.x + q.x, current.rotation.y + q.y, current.rotation.z + q.z,
                            current.rotation.w + q.w};
        current.translation = current.translation + t;
        current.scale = {1.0f, 1.0f, 1.0f};
        normalizeQuaternion(current.rotation);
    }
}

void bareFrame(std::vector<std::vector<Playing>>& playing, std::vector<BareModel>& models)
{
    for (size_t m = 0; m < models.size(); ++m) {
        BareModel& model = models[m];
        for (Playing& p : playing[m])
            if (p.instance->envelope.active)
                p.advance(kStep);
        for (int32_t b = 0; b < kBones; ++b) {
            BoneTransform& t = model.current[size_t(b)];
            bareBone(playing[m], b, t);
            Pose& pose = model.poses[size_t(b)];
            quaternionToMatrix3(t.rotation, pose.rotation);
            pose.translation = t.translation;
            if (b > 0)
                multiplyPoses(pose, model.poses[size_t((b - 1) / 2)]);
        }
    }
}

// Every playing instance stands where the bare clock does.
bool sameClocks(const std::vector<std::vector<Playing>>& playing, int frame)
{
    double worst = 0.0;
    for (const auto& model : playing)
        for (const Playing& p : model)
            if (p.instance->envelope.active)
                worst = std::max(worst, std::fabs(p.instance->position - p.position));
    return bench::check(worst < 1e-9, "frame " + std::to_string(frame) +
                                          ": the instances' play positions equal the bare clock's (largest "
                                          "difference " + std::to_string(worst) + ")");
}

// Both sides' model-space poses of every bone of every model agree.
bool samePoses(const std::vector<std::unique_ptr<BenchModel>>& engine, const std::vector<BareModel>& bare, int frame)
{
    float worst = 0.0f;
    for (size_t m = 0; m < engine.size(); ++m)
        for (int32_t b = 0; b < kBones; ++b) {
            const Pose& x = engine[m]->pose(b);
            const Pose& y = bare[m].poses[size_t(b)];
            const Vector3 d = x.translation - y.translation;
            worst = std::max({worst, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
            for (int r = 0; r < 3; ++r) {
                const Vector3 e = x.rotation.row[r] - y.rotation.row[r];
                worst = std::max({worst, std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
            }
        }
    return bench::check(worst < 1e-3f, "frame " + std::to_string(frame) +
                                           ": both sides' bone poses agree (largest difference " +
                                           std::to_string(worst) + ")");
}

} // namespace

int main()
{
    int status = 1;
    {
        AnimationPackage package;
        if (!bench::check(package.ok, "the animation package is made"))
            return bench::exitCode();
        AnimationDataManager animations(package.context);
        const AnimationLookup lookup = animationLookup(animations);
        // The second sequence of each layer fades in over 100 s while the first fades out.
        std::vector<AnimationSequence> sequences(4);
        const char* texts[] = {"[walk x100]", "100[run x100]", "[talk x100]", "100[blink x100]"};
        for (size_t i = 0; i < sequences.size(); ++i)
            if (!bench::check(sequences[i].compile(texts[i], lookup), "the sequences compile"))
                return bench::exitCode();
        std::vector<std::unique_ptr<BenchModel>> models;
        std::vector<std::unique_ptr<AnimationController>> controllers;
        for (int32_t m = 0; m < kModels; ++m) {
            models.push_back(std::make_unique<BenchModel>());
            controllers.push_back(std::make_unique<AnimationController>(*models.back(), animations));
            AnimationController& c = *controllers.back();
            for (size_t layer = 0; layer < 2; ++layer) {
                c.layer(layer).playSequence(sequences[layer * 2], layer == 0 ? 0 : 3, false, false, false);
                c.layer(layer).update(0.01 * m, true); // playing, so the next sequence fades it out
                c.layer(layer).playSequence(sequences[layer * 2 + 1], layer == 0 ? 0 : 3, false, false, false);
            }
            c.setFlags(AnimationController::HAS_INSTANCES);
            c.update(0.01, true);
            c.updateSkeleton();
        }
        std::vector<std::vector<Playing>> playing = playingOf(controllers, animations);
        size_t instances = 0;
        for (const auto& p : playing)
            instances += p.size();
        std::vector<BareModel> bare(kModels);
        for (int32_t m = 0; m < kModels; ++m)
            for (int32_t b = 0; b < kBones; ++b)
                bare[size_t(m)].current.push_back(models[size_t(m)]->current(b));
        if (bench::check(instances == size_t(kModels) * 4,
                         "four playing instances a model (" + std::to_string(instances) + ")")) {
            // Both sides take each frame in turn; every frame is compared outside the timing.
            bench::Interleaved sides;
            bool same = true;
            for (int frame = 0; same && frame < 15; ++frame) {
                const double units = double(kModels) * kBones;
                sides.a.push_back(bench::secondsOf([&] {
                    for (auto& c : controllers) {
                        c->update(kStep, true);
                        c->updateSkeleton();
                        c->takeRootMotion();
                    }
                }) / units);
                sides.b.push_back(bench::secondsOf([&] { bareFrame(playing, bare); }) / units);
                same = sameClocks(playing, frame) && samePoses(models, bare, frame);
            }
            if (same) {
                std::printf("per bone: engine %s ns, bare sampler %s ns\n",
                            bench::formatSpread(sides.first(), "%.1f", 1e9).c_str(),
                            bench::formatSpread(sides.second(), "%.1f", 1e9).c_str());
                const bench::Spread ratio = sides.ratio();
                bench::printGoal("animation", bench::formatSpread(ratio, "%.2fx") + " bare sampler",
                                 "<= 2.00x bare sampler", ratio.median <= 2.0);
            }
        }
        for (auto& c : controllers)
            c->release();
        status = bench::exitCode();
    }
    return status;
}

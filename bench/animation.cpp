// Skeletal animation of a frame: 100 models of 60 bones, each with two layers of two
// blending instances, advanced one fixed step, sampled, blended and turned into bone
// matrices. The counters give the cost per bone and the frame's share of a 16.7 ms frame.
#include "animation/AnimationController.h"
#include "animation/AnimationDataManager.h"
#include "animation/AnimationOwner.h"
#include "animation/AnimationSequence.h"
#include "core/math/Pose.h"
#include "core/paths/AppPaths.h"
#include "core/session/LoadingSession.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "platform/os/NativePath.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "resources/manager/ResourceContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace qm;

constexpr int32_t kModels = 100;
constexpr int32_t kBones = 60;
constexpr uint32_t kFrames = 50;
constexpr double kFrameSeconds = 0.0167;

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

void animateFrame(benchmark::State& state)
{
    AnimationPackage package;
    if (!package.ok) {
        state.SkipWithError("no animation package");
        return;
    }
    AnimationDataManager animations(package.context);
    const AnimationLookup lookup = animationLookup(animations);
    // The second sequence of each layer fades in over 100 s while the first fades out.
    std::vector<AnimationSequence> sequences(4);
    const char* texts[] = {"[walk x100]", "100[run x100]", "[talk x100]", "100[blink x100]"};
    for (size_t i = 0; i < sequences.size(); ++i) {
        if (!sequences[i].compile(texts[i], lookup)) {
            state.SkipWithError("sequences do not compile");
            return;
        }
    }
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
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (auto& c : controllers) {
            c->update(0.0125, true);
            c->updateSkeleton();
            c->takeRootMotion();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = double(state.iterations());
    state.counters["ns_per_bone"] = seconds * 1e9 / (frames * kModels * kBones);
    state.counters["frame_share"] = seconds / frames / kFrameSeconds;
    state.counters["instances"] = double(controllers[0]->layer(0).instances.size() +
        controllers[0]->layer(1).instances.size());
    for (auto& c : controllers)
        c->release();
}
BENCHMARK(animateFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

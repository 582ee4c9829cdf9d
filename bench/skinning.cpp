// CPU skinning of a frame's skinned levels: 100 levels of 2,000 four-weight vertices skinned
// into discard-locked dynamic buffers on the recording device. The counters give the cost
// per vertex and the frame's share of a 16.7 ms frame.
#include "model/KzMesh.h"
#include "model/MeshInstance.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "render/RenderDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace qm;

constexpr int32_t kLevels = 100;
constexpr uint32_t kVertices = 2000;
constexpr int32_t kBones = 24;
constexpr double kFrameSeconds = 0.0167;

void fillLevel(KzMesh& level)
{
    MeshSubset subset;
    subset.vertexCount = kVertices;
    subset.indexCount = 3;
    level.subsets.push_back(subset);
    auto stream = KzMeshStream::create(5, kVertices); // position, normal, uv, indices, weights
    for (uint32_t v = 0; v < kVertices; ++v) {
        const float p[3] = {float(v % 13), float(v % 7), float(v % 5)};
        const float n[3] = {0.0f, 1.0f, 0.0f};
        const uint8_t b[4] = {uint8_t(v % kBones), uint8_t((v + 1) % kBones), uint8_t((v + 2) % kBones),
                              uint8_t((v + 3) % kBones)};
        const float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
        stream->set(v, VertexComponent::Position, p);
        stream->set(v, VertexComponent::Normal, n);
        stream->set(v, VertexComponent::BlendIndices, b);
        stream->set(v, VertexComponent::BlendWeights, w);
    }
    level.streams.push_back(std::move(stream));
    level.indices = {0, 1, 2};
    for (int32_t i = 0; i < kBones; ++i) {
        MeshBone bone;
        bone.name = "bone" + std::to_string(i);
        bone.paletteSlot = uint32_t(i + 1);
        level.bones.push_back(bone);
    }
}

std::vector<Pose> palette(float t)
{
    std::vector<Pose> out(kBones);
    for (int32_t i = 0; i < kBones; ++i) {
        rotationFromAxisAngle(out[size_t(i)].rotation, t + 0.1f * float(i), 0.0f, 1.0f, 0.0f);
        out[size_t(i)].translation = {0.0f, float(i) * 0.01f, 0.0f};
    }
    return out;
}

void skinFrame(benchmark::State& state)
{
    RenderDevice device(std::make_unique<gfx::RecordingFactory>(
        std::vector<gfx::AdapterDescription>{gfx::AdapterDescription::shaderModel2Card()}));
    device.setFramePacing(false);
    if (!device.connect() || !device.createDevice()) {
        state.SkipWithError("no recording device");
        return;
    }
    MeshDevice target;
    target.target.device = device.device();
    std::vector<std::unique_ptr<KzMesh>> levels;
    std::vector<std::unique_ptr<MeshInstance>> instances;
    for (int32_t i = 0; i < kLevels; ++i) {
        levels.push_back(std::make_unique<KzMesh>());
        fillLevel(*levels.back());
        instances.push_back(std::make_unique<MeshInstance>(*levels.back()));
        if (!instances.back()->allocate(target)) {
            state.SkipWithError("instance not allocated");
            return;
        }
    }
    float t = 0.0f;
    double seconds = 0.0;
    for (auto _ : state) {
        const std::vector<Pose> bones = palette(t += 0.01f);
        const auto start = std::chrono::steady_clock::now();
        for (auto& instance : instances) {
            instance->skin(bones);
            instance->uploadSkinned();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = double(state.iterations());
    state.counters["ns_per_vertex"] = seconds * 1e9 / (frames * kLevels * kVertices);
    state.counters["frame_share"] = seconds / frames / kFrameSeconds;
    for (auto& instance : instances)
        instance->deallocate();
    instances.clear();
}
BENCHMARK(skinFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// CPU skinning of a frame's skinned levels: 100 levels of 2,000 four-weight vertices skinned
// by the engine's mesh instances, beside a bare stride-based loop that blends the same
// vertices with the same palette. The palette turns from frame to frame. Check: both sides
// give the same vertices before the timing and after every timed frame (compared outside
// the timing), so a frame skipped or a level left as it was fails. Goal: the engine at most
// 1.5 times the bare loop. The upload into the recording device's buffers is printed apart.
#include "model/KzMesh.h"
#include "model/MeshInstance.h"
#include "model/VertexLayout.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "render/RenderDevice.h"

#include "BenchReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace {

using namespace qm;

constexpr int32_t kLevels = 100;
constexpr uint32_t kVertices = 2000;
constexpr int32_t kBones = 24;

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

// The bare loop: the same source vertices read at their stride and offsets, blended with the
// same palette (bone place i of a level is palette entry i here) into a plain array.
struct BareSkin {
    explicit BareSkin(const KzMeshStream& source) : source(source)
    {
        const VertexLayout& l = *vertexLayout(source.typeId());
        stride = l.stride;
        position = l.offset(VertexComponent::Position);
        normal = l.offset(VertexComponent::Normal);
        indices = l.offset(VertexComponent::BlendIndices);
        weights = l.offset(VertexComponent::BlendWeights);
        out.resize(size_t(source.vertexCount()) * 6);
    }
    void run(const std::vector<Pose>& bones)
    {
        const uint8_t* v = source.data();
        float* o = out.data();
        for (uint32_t i = 0; i < source.vertexCount(); ++i, v += stride, o += 6) {
            float p[3], n[3], w[4];
            uint8_t b[4];
            std::memcpy(p, v + position, sizeof p);
            std::memcpy(n, v + normal, sizeof n);
            std::memcpy(b, v + indices, sizeof b);
            std::memcpy(w, v + weights, sizeof w);
            float px = 0, py = 0, pz = 0, nx = 0, ny = 0, nz = 0;
            for (int k = 0; k < 4; ++k) {
                const Matrix3& r = bones[b[k]].rotation;
                const Vector3& t = bones[b[k]].translation;
                px += (p[0] * r.row[0].x + p[1] * r.row[1].x + p[2] * r.row[2].x + t.x) * w[k];
                py += (p[0] * r.row[0].y + p[1] * r.row[1].y + p[2] * r.row[2].y + t.y) * w[k];
                pz += (p[0] * r.row[0].z + p[1] * r.row[1].z + p[2] * r.row[2].z + t.z) * w[k];
                if (k < 3) {
                    nx += (n[0] * r.row[0].x + n[1] * r.row[1].x + n[2] * r.row[2].x) * w[k];
                    ny += (n[0] * r.row[0].y + n[1] * r.row[1].y + n[2] * r.row[2].y) * w[k];
                    nz += (n[0] * r.row[0].z + n[1] * r.row[1].z + n[2] * r.row[2].z) * w[k];
                }
            }
            o[0] = px, o[1] = py, o[2] = pz, o[3] = nx, o[4] = ny, o[5] = nz;
        }
    }
    const KzMeshStream& source;
    uint32_t stride = 0;
    int32_t position = 0, normal = 0, indices = 0, weights = 0;
    std::vector<float> out;
};

// The instance's skinned positions and normals equal the bare loop's.
bool sameVertices(const KzMeshStream& skinned, const BareSkin& bare)
{
    float worst = 0.0f;
    for (uint32_t v = 0; v < skinned.vertexCount(); ++v) {
        float p[3], n[3];
        skinned.get(v, VertexComponent::Position, p);
        skinned.get(v, VertexComponent::Normal, n);
        for (int k = 0; k < 3; ++k) {
            worst = std::max(worst, std::fabs(p[k] - bare.out[size_t(v) * 6 + size_t(k)]));
            worst = std::max(worst, std::fabs(n[k] - bare.out[size_t(v) * 6 + 3 + size_t(k)]));
        }
    }
    return bench::check(worst < 1e-3f, "the skinned vertices equal the bare loop's (largest difference " +
                                           std::to_string(worst) + ")");
}

} // namespace

int main()
{
    RenderDevice device(std::make_unique<gfx::RecordingFactory>(
        std::vector<gfx::AdapterDescription>{gfx::AdapterDescription::shaderModel2Card()}));
    device.setFramePacing(false);
    if (!bench::check(device.connect() && device.createDevice(), "the recording device starts"))
        return bench::exitCode();
    MeshDevice target;
    target.target.device = device.device();
    std::vector<std::unique_ptr<KzMesh>> levels;
    std::vector<std::unique_ptr<MeshInstance>> instances;
    std::vector<BareSkin> bare;
    for (int32_t i = 0; i < kLevels; ++i) {
        levels.push_back(std::make_unique<KzMesh>());
        fillLevel(*levels.back());
        instances.push_back(std::make_unique<MeshInstance>(*levels.back()));
        if (!bench::check(instances.back()->allocate(target), "the instances are allocated"))
            return bench::exitCode();
        bare.emplace_back(*levels.back()->streams[0]);
    }
    const std::vector<Pose> bones = palette(0.3f);
    for (size_t i = 0; i < instances.size(); ++i) {
        instances[i]->skin(bones);
        bare[i].run(bones);
        if (!sameVertices(*instances[i]->streams[0], bare[i]))
            return bench::exitCode();
    }
    // Both sides take each frame's palette in turn; every frame's vertices are compared.
    bench::Interleaved sides;
    for (int frame = 0; frame < 15; ++frame) {
        const std::vector<Pose> palette = ::palette(0.3f + 0.01f * float(frame + 1));
        const double units = double(kLevels) * kVertices;
        sides.a.push_back(bench::secondsOf([&] {
            for (auto& instance : instances)
                instance->skin(palette);
        }) / units);
        sides.b.push_back(bench::secondsOf([&] {
            for (BareSkin& b : bare)
                b.run(palette);
        }) / units);
        for (size_t i = 0; i < instances.size(); ++i)
            if (!sameVertices(*instances[i]->streams[0], bare[i]))
                return bench::exitCode();
    }
    std::vector<double> uploads;
    for (int r = 0; r < 5; ++r)
        uploads.push_back(bench::secondsOf([&] {
            for (auto& instance : instances)
                instance->uploadSkinned();
        }) / (double(kLevels) * kVertices));
    std::printf("per vertex: engine %s ns, bare loop %s ns; upload to the recording device %s ns\n",
                bench::formatSpread(sides.first(), "%.2f", 1e9).c_str(),
                bench::formatSpread(sides.second(), "%.2f", 1e9).c_str(),
                bench::formatSpread(bench::spreadOf(uploads), "%.2f", 1e9).c_str());
    const bench::Spread ratio = sides.ratio();
    bench::printGoal("skinning", bench::formatSpread(ratio, "%.2fx") + " bare loop", "<= 1.50x bare loop",
                     ratio.median <= 1.5);
    for (auto& instance : instances)
        instance->deallocate();
    return bench::exitCode();
}

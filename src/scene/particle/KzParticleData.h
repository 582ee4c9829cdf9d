#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/RenderListEntry.h"
#include "resources/manager/ResourceEntry.h"
#include "scene/particle/ParticleLayerData.h"

namespace qm {

class DataStream;

// A particle effect (".effect"): global settings and the layers that emit and draw
// particles. Shared, read-only, loaded once per name.
class KzParticleData {
public:
    enum Mode : uint32_t { SingleBillboard = 0, Emitters = 1 };
    static constexpr uint16_t kMaxTextLength = 127;
    // Beyond this a frame's simulated time would take the emitter millions of steps.
    static constexpr float kMaxTimeScale = 100.0f;
    // The most live particles one object keeps: beyond it memory and every frame's steps grow
    // without end.
    static constexpr int32_t kMaxParticles = 10000;

    // A finite time scale within ±kMaxTimeScale.
    static bool timeScaleValid(float scale);
    // A max particles count within 0..kMaxParticles.
    static bool maxParticlesValid(int32_t count);
    // The kill box and the scale finite and within 100 km either way.
    bool killBoxAndScaleWithin() const;

    // Reads a new record into out; on a negative result out is cleared. Bytes read, or
    // the first negative result.
    static int32_t readFromStream(DataStream& stream, std::unique_ptr<KzParticleData>& out);
    static int32_t readHeader(DataStream& stream, ResourceEntry<KzParticleData>& entry);
    // Bytes written, or the first negative result.
    int32_t write(DataStream& stream) const;

    // Releases every layer's textures and drops the layers.
    void releaseLayers();
    void releaseObjects() { releaseLayers(); }
    ~KzParticleData() { releaseLayers(); }

    uint32_t reserved0 = 0;
    uint32_t mode = 0;
    std::string name;
    std::string text2;
    std::string sound;  // played at the first emission after a start or restart
    std::vector<ParticleLayerData> layers;
    int32_t maxParticles = 0;
    int32_t replaceMethod = 0;   // 0 emit fewer, 1 and 2 remove live particles
    int32_t killBoxMode = 0;     // 1: particles outside the kill box are removed
    uint32_t reserved1 = 0;
    std::array<float, 3> killBoxMin{};
    std::array<float, 3> killBoxMax{};
    std::array<uint8_t, 8> reserved2{};
    uint8_t worldSpace = 0;
    std::array<uint8_t, 3> padding{};
    float timeScale = 0.0f;
    uint32_t reserved3 = 0;
    int32_t renderOrder = 0;
    int32_t minimumDetail = 0;
    float scale = 0.0f;
    std::array<uint8_t, 8> reserved4{};

    // The render-list entry of the effect while any of its objects is pushed; it owns the
    // effect's context.
    std::unique_ptr<RenderListEntry> renderEntry;

private:
    int32_t readFields(DataStream& stream);
};

} // namespace qm

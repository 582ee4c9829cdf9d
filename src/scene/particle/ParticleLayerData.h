#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "render/material/MaterialDesc.h"
#include "scene/particle/ParticleCurve.h"

namespace qm {

class DataStream;
class StreamReader;
class StreamWriter;

// Emitter settings of a layer (block A, 14616 bytes stored). Unused fields are kept as read.
struct ParticleEmitterBlock {
    static constexpr int32_t kStoredSize = 14616;
    enum Shape : int32_t { Box = 0, Sphere = 1 };
    // Bounds of the lifetime (seconds) and cumulative emission (particles a second) samples,
    // either sign: a particle living longer never leaves its object, and more than a million
    // a second is far past what an object may keep.
    static constexpr double kMaxLifetime = 3600.0;
    static constexpr double kMaxEmission = 1.0e6;

    std::string name;
    std::array<float, 3> boxMin{};
    std::array<float, 3> boxMax{};
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
    int32_t shape = Box;
    uint32_t unused164 = 0;
    std::array<float, 3> offset{};
    uint32_t unused180 = 0;
    ParticleCurveTriple velocity;     // x, y, z over emitter time
    std::array<float, 3> jitter{};
    uint32_t unused2596 = 0;
    ParticleCurveTriple randomSpeed;  // two bounds, one unused
    ParticleCurveTriple lifetime;
    ParticleCurveTriple emission;     // cumulative count over the cycle
    float cycleDuration = 0.0f;
    float cycleVariation = 0.0f;
    uint8_t loop = 0;
    std::array<uint8_t, 7> unused9809{};
    ParticleCurveTriple size;
    ParticleCurveTriple rotation;

    void read(StreamReader& in);
    void write(StreamWriter& out) const;
    // "lifetime" or "emission" when a sample of either bound is not finite or beyond its
    // limit; "shape", "velocity", "speed", "cycle", "size" or "rotation" when a value of
    // that group is not finite or beyond 100 km either way; null when all are within.
    const char* outOfRange() const;
};

// Particle settings of a layer (block B, 12184 bytes stored).
struct ParticleMotionBlock {
    static constexpr int32_t kStoredSize = 12184;
    static constexpr int32_t kCurves = 15;
    enum Curve : int32_t { Size = 0, Rotation = 3, Red = 6, Green = 7, Blue = 8, Alpha = 9, SpeedStretch = 12 };

    std::string name;
    float gravity = 0.0f;
    float drag = 0.0f;
    std::array<uint8_t, 8> unused136{};
    int32_t dragMode = 0;
    float animationSpeedMin = 0.0f;
    float animationSpeedMax = 0.0f;
    uint8_t randomStartFrame = 0;
    uint8_t randomAnimationDirection = 0;
    std::array<uint8_t, 2> unused158{};
    int32_t frameMode = 0;
    float angleMin = 0.0f;
    float angleMax = 0.0f;
    uint8_t randomRotationDirection = 0;
    uint8_t randomHorizontalFlip = 0;
    uint8_t randomVerticalFlip = 0;
    uint8_t unused175 = 0;
    std::array<ParticleCurve, kCurves> curves;  // over the particle's age
    uint8_t speedStretch = 0;
    std::array<uint8_t, 7> unused12177{};

    const ParticleCurve& curve(Curve c) const { return curves[size_t(c)]; }
    void read(StreamReader& in);
    void write(StreamWriter& out) const;
};

// Texture layout and quad kind of a layer (block C, 40 bytes stored).
struct ParticleLayoutBlock {
    static constexpr int32_t kStoredSize = 40;

    int32_t quadKind = 0;
    std::array<uint8_t, 4> unused4{};
    int32_t frameCount = 1;
    int32_t unused12 = 0;
    float frameHeight = 0.0f;
    int32_t columnCount = 1;
    int32_t unused24 = 0;
    float columnWidth = 0.0f;
    float billboardOffset = 0.0f;
    std::array<uint8_t, 4> unused36{};

    void read(StreamReader& in);
    void write(StreamWriter& out) const;
};

// One emitter of an effect: its three blocks, its material and the material settings
// copied over the initialised material.
struct ParticleLayerData {
    // Blocks, the material's block and four empty handles, parameters and three words.
    static constexpr int32_t kMinStoredSize = ParticleEmitterBlock::kStoredSize + ParticleMotionBlock::kStoredSize +
        ParticleLayoutBlock::kStoredSize + MaterialDesc::kBlockSize + MaterialDesc::kHandles + 16 + 12;

    ParticleEmitterBlock emitter;
    ParticleMotionBlock motion;
    ParticleLayoutBlock layout;
    MaterialDesc material;
    std::array<float, 4> materialParameters{};
    uint32_t stateWord = 0;
    uint32_t blendMode = 0;
    uint32_t thirdStateWord = 0;

    // Bytes read or written, or negative on the first failure. A read also refuses a
    // cycle duration that is not positive and lifts frame and column counts below 1 to 1.
    int32_t read(DataStream& stream);
    int32_t write(DataStream& stream) const;
    // The emitter's group out of range, or "motion", "layout" or "material" when a value
    // of that block is not finite or beyond 100 km either way; null when all are within.
    const char* outOfRange() const;
    void releaseTextures();
};

} // namespace qm

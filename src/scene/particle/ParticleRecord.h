#pragma once

#include <array>
#include <cstdint>

#include "core/math/Pose.h"

namespace qm {

// One live particle of a layer: what drawing reads (texture rectangle, colour, world
// position, quad size, orientation) and the simulation's own state. The fields every
// motion step reads and writes follow the quad's, side by side; the rest comes after. Each
// record starts a cache line, so that those fields (bytes 64 to 128) share one.
struct alignas(64) ParticleRecord {
    uint8_t drawn = 0;
    float u = 0.0f, v = 0.0f;
    float uWidth = 0.0f, vHeight = 0.0f;  // negative when flipped
    std::array<float, 4> colour{};
    Vector3 worldPosition;
    float width = 0.0f;
    Vector3 orientation;
    float height = 0.0f;
    float lifeRate = 0.0f;  // 1 / lifetime
    float t = 0.0f;         // normalized age
    float sizeFactor = 0.0f;
    Vector3 position;       // emitter frame
    Vector3 velocity;       // emitter frame
    Vector3 gravityDirection;
    double ageSeconds = 0.0;
    float meanScale = 0.0f;
    float initialAngle = 0.0f;
    float rotationFactor = 0.0f;
    float rotationDirection = 1.0f;
    uint8_t verticalFlip = 0;
    float frame = 0.0f;
    float startFrame = 0.0f;
    float animationDirection = 1.0f;
    float animationSpeed = 0.0f;
    Vector3 worldCopy;
    Vector3 worldVelocity;
    Pose birthPose;
};

} // namespace qm

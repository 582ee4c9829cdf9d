#pragma once

#include <array>
#include <cstdint>

#include "core/math/Pose.h"

namespace qm {

// One live particle of a layer: what drawing reads (texture rectangle, colour, world
// position, quad size, orientation) and the simulation's own state.
struct ParticleRecord {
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
    Vector3 position;       // emitter frame
    Vector3 gravityDirection;
    Vector3 velocity;       // emitter frame
    float frame = 0.0f;
    float startFrame = 0.0f;
    float animationDirection = 1.0f;
    float animationSpeed = 0.0f;
    uint8_t verticalFlip = 0;
    float initialAngle = 0.0f;
    float rotationDirection = 1.0f;
    Pose birthPose;
    Vector3 worldCopy;
    Vector3 worldVelocity;
    double ageSeconds = 0.0;
    float meanScale = 0.0f;
    float sizeFactor = 0.0f;
    float rotationFactor = 0.0f;
};

} // namespace qm

#pragma once

#include "platform/gfx/Records.h"

#include <cstdint>

namespace qm {

// The per-frame values that constant binders read themselves.
struct ShaderEngineValues {
    int32_t boneLimit = 60;
    int32_t particleLimit = 40;
    gfx::Matrix view = gfx::Matrix::identity();
    gfx::Matrix viewInverse = gfx::Matrix::identity();
    gfx::Matrix projection = gfx::Matrix::identity();
    gfx::Matrix viewProjection = gfx::Matrix::identity();
    float time = 0.0f;
    float timeSquared = 0.0f;
    float timeInverse = 0.0f;
    // Three rows of four floats; only the first two rows are used.
    float eyeBasis[12] = {};
    float floorBasis[12] = {};
    float upBasis[12] = {};
};

// What the frame refresh reads: the real clock's cycle and the active camera, when any.
struct ShaderFrameInputs {
    float timeCycle = 0.0f;
    bool hasCamera = false;
    gfx::Matrix view = gfx::Matrix::identity();
    gfx::Matrix viewInverse = gfx::Matrix::identity();
    gfx::Matrix projection = gfx::Matrix::identity();
    gfx::Matrix viewProjection = gfx::Matrix::identity();
    gfx::Vector3 direction{0.0f, 0.0f, 1.0f};
};

} // namespace qm

#pragma once

#include "core/math/Matrix4.h"

namespace qm {

// The engine's fixed 4-by-4 matrices; constant-initialised, so usable from any static
// initialiser.
inline constexpr Matrix4 kIdentityMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The 1024x768 virtual screen to clip space (screen quads, still frames, bloom passes).
inline constexpr Matrix4 kScreen1024ToClip{
    {{1.0f / 512, 0, 0, 0}, {0, -1.0f / 384, 0, 0}, {0, 0, 1, 0}, {-1, 1, 0, 1}}};

// Half-texel offset at 1024x768.
inline constexpr Matrix4 kHalfTexel1024{
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1.0f / 2048, 1.0f / 1536, 0, 1}}};

// The 1280x1024 virtual screen to clip space (sprite screen quads).
inline constexpr Matrix4 kScreen1280ToClip{
    {{1.0f / 640, 0, 0, 0}, {0, -1.0f / 512, 0, 0}, {0, 0, 1, 0}, {-1, 1, 0, 1}}};

// Half-texel offset at 1280x1024.
inline constexpr Matrix4 kHalfTexel1280{
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1.0f / 2560, 1.0f / 2048, 0, 1}}};

// Clip space to 1024x768 pixels (bloom passes).
inline constexpr Matrix4 kClipToPixels1024{
    {{1024, 0, 0, 0}, {0, 768, 0, 0}, {0, 0, 1, 0}, {512, 384, 0, 1}}};

} // namespace qm

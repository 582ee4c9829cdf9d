/*
 * Defines the plain records passed between renderer and device: colours, matrices, lights,
 * viewports and resource descriptions. Members have defaults, so a fresh record is never
 * uninitialised. Several sizes are checked at compile time, so adding, removing or resizing a
 * member there breaks the build until the check is revisited.
 */
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/Formats.h"

namespace qm::gfx {

// A packed colour 0xAARRGGBB.
using Color = std::uint32_t;

struct ColorValue {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Row-major 4x4 matrix; vectors are rows (p' = p * M).
struct Matrix {
    // Indexed as m[row][column]; with row vectors, a translation sits in m[3][0] to m[3][2]. The
    // default is all zeros, not the identity.
    float m[4][4] = {};

    static Matrix identity();
    bool operator==(const Matrix& other) const;
};

enum class LightType : std::uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse;
    ColorValue specular;
    ColorValue ambient;
    Vector3 position;
    Vector3 direction;
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};

struct Material {
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0.0f;
};

// Zero-sized by default, but with the full 0 to 1 depth range.
struct Viewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// Stores edges, not a size: the width is right - left. Signed, so edges may be negative.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct GammaRamp {
    std::array<std::uint16_t, 256> red{};
    std::array<std::uint16_t, 256> green{};
    std::array<std::uint16_t, 256> blue{};
};

struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0;
    Format format = Format::Unknown;
};

// pitch is a byte distance between rows and may differ from width times pixel size, so step rows
// with it.
struct LockedRect {
    std::int32_t pitch = 0;
    void* bits = nullptr;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Surface;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    MultisampleType multiSampleType = MultisampleType::None;
    std::uint32_t multiSampleQuality = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct BufferDesc {
    Format format = Format::VertexData;
    ResourceType type = ResourceType::VertexBuffer;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    std::uint32_t size = 0;
    std::uint32_t fvf = 0;
};

// Records that the renderer stores or hands over word by word keep their exact sizes.
static_assert(sizeof(Matrix) == 64);
// One 4-byte type, three 16-byte colours, two 12-byte vectors and seven floats: 4 + 48 + 24 + 28 =
// 104, with no padding.
static_assert(sizeof(Light) == 104);
// Four colours and one float: 64 + 4.
static_assert(sizeof(Material) == 68);
static_assert(sizeof(Viewport) == 24);
// Three channels of 256 two-byte entries.
static_assert(sizeof(GammaRamp) == 1536);
static_assert(sizeof(DisplayMode) == 16);
static_assert(sizeof(Rect) == 16);

} // namespace qm::gfx

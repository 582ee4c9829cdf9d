/*
 * Gives tests one interleaved vertex layout and the matching element table that describes it to
 * the device.
 */
#pragma once

#include <cstdint>

#include "platform/gfx/DrawTypes.h"

namespace qm::test {

// A vertex carrying every input the shader templates read, in one stream.
struct FullVertex {
    float position[3];
    float normal[3];
    uint32_t color;
    float uv0[2];
    float uv1[2];
    float tangent[3];
    float binormal[3];
    uint8_t bones[4];
    float weights[4];
};
// 12 + 12 + 4 + 8 + 8 + 12 + 12 + 4 + 16 = 88, so the compiler added no padding and the offsets
// below hold.
static_assert(sizeof(FullVertex) == 88);

// The second number is the field's byte offset, written by hand: moving or resizing a field means
// changing each later offset too. declEnd() closes the list.
inline const gfx::VertexElement kFullVertexElements[] = {
    {0, 0, gfx::DeclType::Float3, gfx::DeclMethod::Default, gfx::DeclUsage::Position, 0},
    {0, 12, gfx::DeclType::Float3, gfx::DeclMethod::Default, gfx::DeclUsage::Normal, 0},
    {0, 24, gfx::DeclType::Color, gfx::DeclMethod::Default, gfx::DeclUsage::Color, 0},
    {0, 28, gfx::DeclType::Float2, gfx::DeclMethod::Default, gfx::DeclUsage::TexCoord, 0},
    {0, 36, gfx::DeclType::Float2, gfx::DeclMethod::Default, gfx::DeclUsage::TexCoord, 1},
    {0, 44, gfx::DeclType::Float3, gfx::DeclMethod::Default, gfx::DeclUsage::Tangent, 0},
    {0, 56, gfx::DeclType::Float3, gfx::DeclMethod::Default, gfx::DeclUsage::Binormal, 0},
    {0, 68, gfx::DeclType::UByte4, gfx::DeclMethod::Default, gfx::DeclUsage::BlendIndices, 0},
    {0, 72, gfx::DeclType::Float4, gfx::DeclMethod::Default, gfx::DeclUsage::BlendWeight, 0},
    gfx::declEnd(),
};

} // namespace qm::test

#pragma once

#include <cstdint>

namespace qm::gfx {

enum class PrimitiveType : std::uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

enum class TransformSlot : std::uint32_t {
    View = 2,
    Projection = 3,
    Texture0 = 16,
    Texture1 = 17,
    Texture2 = 18,
    Texture3 = 19,
    Texture4 = 20,
    Texture5 = 21,
    Texture6 = 22,
    Texture7 = 23,
    World = 256,
};

namespace clearflag {
constexpr std::uint32_t Target = 1;
constexpr std::uint32_t ZBuffer = 2;
constexpr std::uint32_t Stencil = 4;
} // namespace clearflag

enum class DeclType : std::uint8_t {
    Float1 = 0, Float2 = 1, Float3 = 2, Float4 = 3, Color = 4, UByte4 = 5, Short2 = 6, Short4 = 7,
    UByte4N = 8, Short2N = 9, Short4N = 10, UShort2N = 11, UShort4N = 12, UDec3 = 13, Dec3N = 14,
    Float16x2 = 15, Float16x4 = 16, Unused = 17,
};

enum class DeclUsage : std::uint8_t {
    Position = 0, BlendWeight = 1, BlendIndices = 2, Normal = 3, PSize = 4, TexCoord = 5, Tangent = 6,
    Binormal = 7, TessFactor = 8, PositionT = 9, Color = 10, Fog = 11, Depth = 12, Sample = 13,
};

enum class DeclMethod : std::uint8_t { Default = 0, PartialU = 1, PartialV = 2, CrossUV = 3, UV = 4, Lookup = 5, LookupPresampled = 6 };

// One element of a vertex declaration (8 bytes, as stored in declaration tables).
struct VertexElement {
    std::uint16_t stream = 0;
    std::uint16_t offset = 0;
    DeclType type = DeclType::Float3;
    DeclMethod method = DeclMethod::Default;
    DeclUsage usage = DeclUsage::Position;
    std::uint8_t usageIndex = 0;
};
static_assert(sizeof(VertexElement) == 8);

// The element that closes every declaration list.
constexpr VertexElement declEnd()
{
    return VertexElement{0xFF, 0, DeclType::Unused, DeclMethod::Default, DeclUsage::Position, 0};
}

inline bool isDeclEnd(const VertexElement& e)
{
    return e.stream == 0xFF && e.type == DeclType::Unused;
}

// Size in bytes of one element of a declaration type (0 for Unused).
std::uint32_t declTypeSize(DeclType type);
const char* declTypeName(DeclType type);
const char* declUsageName(DeclUsage usage);
const char* primitiveTypeName(PrimitiveType type);
const char* transformSlotName(TransformSlot slot);

// Vertices a draw of `count` primitives of `type` reads (wide enough for any count).
std::uint64_t verticesForPrimitives(PrimitiveType type, std::uint32_t count);

} // namespace qm::gfx

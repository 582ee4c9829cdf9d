/*
 * Turns vertex, transform and primitive enums into names and sizes, and computes how many vertices
 * a draw needs. The tables are indexed by the numeric enum value, and lookups out of range give
 * "?" or 0 rather than failing.
 */
#include "platform/gfx/DrawTypes.h"

#include <iterator>

namespace qm::gfx {

namespace {

struct DeclTypeRow {
    const char* name;
    std::uint32_t size;
};

// Row order must follow the numeric values of DeclType. Sizes are in bytes: FLOAT3 is three 4-byte
// floats, 12.
constexpr DeclTypeRow kDeclTypes[] = {
    {"FLOAT1", 4}, {"FLOAT2", 8}, {"FLOAT3", 12}, {"FLOAT4", 16}, {"COLOR", 4}, {"UBYTE4", 4},
    {"SHORT2", 4}, {"SHORT4", 8}, {"UBYTE4N", 4}, {"SHORT2N", 4}, {"SHORT4N", 8}, {"USHORT2N", 4},
    {"USHORT4N", 8}, {"UDEC3", 4}, {"DEC3N", 4}, {"FLOAT16_2", 4}, {"FLOAT16_4", 8}, {"UNUSED", 0},
};

constexpr const char* kDeclUsages[] = {
    "POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE", "TEXCOORD", "TANGENT",
    "BINORMAL", "TESSFACTOR", "POSITIONT", "COLOR", "FOG", "DEPTH", "SAMPLE",
};

// The entry at 0 is a filler, which puts POINTLIST at 1.
constexpr const char* kPrimitiveTypes[] = {
    "?", "POINTLIST", "LINELIST", "LINESTRIP", "TRIANGLELIST", "TRIANGLESTRIP", "TRIANGLEFAN",
};

} // namespace

std::uint32_t declTypeSize(DeclType type)
{
    auto i = static_cast<std::uint32_t>(type);
    // A result of 0 means either UNUSED or an unknown type.
    return i < std::size(kDeclTypes) ? kDeclTypes[i].size : 0;
}

const char* declTypeName(DeclType type)
{
    auto i = static_cast<std::uint32_t>(type);
    return i < std::size(kDeclTypes) ? kDeclTypes[i].name : "?";
}

const char* declUsageName(DeclUsage usage)
{
    auto i = static_cast<std::uint32_t>(usage);
    return i < std::size(kDeclUsages) ? kDeclUsages[i] : "?";
}

const char* primitiveTypeName(PrimitiveType type)
{
    auto i = static_cast<std::uint32_t>(type);
    return i < std::size(kPrimitiveTypes) ? kPrimitiveTypes[i] : "?";
}

const char* transformSlotName(TransformSlot slot)
{
    static const char* const textures[] = {"TEXTURE0", "TEXTURE1", "TEXTURE2", "TEXTURE3",
                                           "TEXTURE4", "TEXTURE5", "TEXTURE6", "TEXTURE7"};
    auto i = static_cast<std::uint32_t>(slot);
    if (i == 2)
        return "VIEW";
    if (i == 3)
        return "PROJECTION";
    if (i >= 16 && i <= 23)
        return textures[i - 16];
    if (i == 256)
        return "WORLD";
    // Of the world matrices only the first, 256, has a name; 257 and up end here.
    return "?";
}

std::uint64_t verticesForPrimitives(PrimitiveType type, std::uint32_t count)
{
    // Widened first so that large counts can't overflow: 2,000,000,000 listed triangles need
    // 6,000,000,000 vertices.
    const std::uint64_t n = count;
    switch (type) {
    case PrimitiveType::PointList: return n;
    case PrimitiveType::LineList: return n * 2;
    case PrimitiveType::LineStrip: return n + 1;
    case PrimitiveType::TriangleList: return n * 3;
    case PrimitiveType::TriangleStrip:
    // The first triangle takes three vertices and each further one adds one, so 10 triangles need
    // 12.
    case PrimitiveType::TriangleFan: return n + 2;
    }
    return 0;
}

} // namespace qm::gfx

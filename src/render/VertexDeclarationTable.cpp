/*
 * Describes the vertex layout of each mesh stream kind as a short list of component numbers and
 * turns it into what the device needs. elementsOf() expands a list into elements with byte
 * offsets; stride() measures that result and create() passes it to the device. The kind number
 * indexes the names, the layouts and the created declarations alike, so their order must agree. On
 * a fixed-pipeline device a slot holds the declaration of a simpler kind, while the vertices keep
 * their own size.
 */
#include "render/VertexDeclarationTable.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"

#include <algorithm>

namespace qm {
namespace {

// Components in their fixed numbering; a layout lists them in vertex order.
// Numbered from 1 so that the unused tail of a layout (zero) ends it.
enum : uint8_t { kEnd, kPos, kNormal, kBinormal, kTex0, kTex1, kIndices, kWeights, kColor };

struct Component {
    gfx::DeclType type;
    gfx::DeclUsage usage;
    uint8_t usageIndex;
};

// A list shorter than eight ends at its first zero. The longest, kind 23, fills the array and has
// no end mark, so a loop over it must stop at the array's bound too.
struct Layout {
    std::array<uint8_t, 8> components;
    int32_t fallback;
};

// Indexed by kind, in the same order as the rows of layouts().
constexpr const char* kNames[VertexDeclarationTable::kKinds] = {"D", "D+Weights", "DC", "DC+Weights", "D+Normal",
    "D+Normal+Weights", "DC+Normal", "DC+Normal+Weights", "D+Bump", "D+Bump+Weights", "DC+Bump", "DC+Bump+Weights",
    "LM", "LM+Weights", "LMC", "LMC+Weights", "LM+Normal", "LM+Normal+Weights", "LMC+Normal", "LMC+Normal+Weights",
    "LM+Bump", "LM+Bump+Weights", "LMC+Bump", "LMC+Bump+Weights", "TEMP"};

const std::array<Component, 8>& components()
{
    using T = gfx::DeclType;
    using U = gfx::DeclUsage;
    // The rows follow the component numbering from kPos on: number c is found at index c - 1.
    static const std::array<Component, 8> table = {{{T::Float3, U::Position, 0},
                                                    {T::Float3, U::Normal, 0},
                                                    {T::Float3, U::Binormal, 0},
                                                    {T::Float2, U::TexCoord, 0},
                                                    {T::Float2, U::TexCoord, 1},
                                                    {T::UByte4, U::BlendIndices, 0},
                                                    {T::Float4, U::BlendWeight, 0},
                                                    {T::Color, U::Color, 0}}};
    return table;
}

// Kind 24 stores the vertices of kind 2 and is declared with them, so that the device
// reads the 24-byte vertices its buffer holds.
const std::array<Layout, VertexDeclarationTable::kKinds>& layouts()
{
    // Up to kind 23 the rows go in pairs: an odd kind is the even one before it with blend indices
    // and weights added at the end. The second value is the fall-back kind, which leaves out
    // weights and binormal: kind 11 falls back to 6, which is its first four components. As the
    // fall-back is a prefix, its offsets hold for the full vertex too.
    static const std::array<Layout, VertexDeclarationTable::kKinds> table = {{
        {{kPos, kTex0}, 0},
        {{kPos, kTex0, kIndices, kWeights}, 0},
        {{kPos, kColor, kTex0}, 2},
        {{kPos, kColor, kTex0, kIndices, kWeights}, 2},
        {{kPos, kNormal, kTex0}, 4},
        {{kPos, kNormal, kTex0, kIndices, kWeights}, 4},
        {{kPos, kNormal, kColor, kTex0}, 6},
        {{kPos, kNormal, kColor, kTex0, kIndices, kWeights}, 6},
        {{kPos, kNormal, kTex0, kBinormal}, 4},
        {{kPos, kNormal, kTex0, kBinormal, kIndices, kWeights}, 4},
        {{kPos, kNormal, kColor, kTex0, kBinormal}, 6},
        {{kPos, kNormal, kColor, kTex0, kBinormal, kIndices, kWeights}, 6},
        {{kPos, kTex0, kTex1}, 12},
        {{kPos, kTex0, kTex1, kIndices, kWeights}, 12},
        {{kPos, kColor, kTex0, kTex1}, 14},
        {{kPos, kColor, kTex0, kTex1, kIndices, kWeights}, 14},
        {{kPos, kNormal, kTex0, kTex1}, 16},
        {{kPos, kNormal, kTex0, kTex1, kIndices, kWeights}, 16},
        {{kPos, kNormal, kColor, kTex0, kTex1}, 18},
        {{kPos, kNormal, kColor, kTex0, kTex1, kIndices, kWeights}, 18},
        {{kPos, kNormal, kTex0, kTex1, kBinormal}, 16},
        {{kPos, kNormal, kTex0, kTex1, kBinormal, kIndices, kWeights}, 16},
        {{kPos, kNormal, kColor, kTex0, kTex1, kBinormal}, 18},
        {{kPos, kNormal, kColor, kTex0, kTex1, kBinormal, kIndices, kWeights}, 18},
        {{kPos, kColor, kTex0}, 24},
    }};
    return table;
}

bool validKind(int32_t kind)
{
    return kind >= 0 && kind < VertexDeclarationTable::kKinds;
}

} // namespace

const char* VertexDeclarationTable::kindName(int32_t kind)
{
    return validKind(kind) ? kNames[kind] : "";
}

uint32_t VertexDeclarationTable::stride(int32_t kind)
{
    uint32_t bytes = 0;
    // The stride is the furthest end of an element. For kind 2 the position ends at 12, the colour
    // at 16 and the texture coordinates at 24, so it is 24. A kind out of range has no elements
    // and gives 0.
    for (const gfx::VertexElement& e : elementsOf(kind))
        bytes = std::max<uint32_t>(bytes, e.offset + gfx::declTypeSize(e.type));
    return bytes;
}

int32_t VertexDeclarationTable::fallback(int32_t kind)
{
    // The value for an invalid kind lies above the valid kinds, so create() can tell it by one
    // comparison.
    return validKind(kind) ? layouts()[kind].fallback : kNoFallback;
}

std::vector<gfx::VertexElement> VertexDeclarationTable::elementsOf(int32_t kind)
{
    std::vector<gfx::VertexElement> out;
    // An invalid kind gives a list that is quite empty, without even the end element.
    if (!validKind(kind))
        return out;
    uint16_t offset = 0;
    for (uint8_t c : layouts()[kind].components) {
        if (c == kEnd)
            break;
        const Component& k = components()[c - 1];
        // Elements are packed without padding, all in stream 0: for kind 6 the offsets are 0, 12,
        // 24 and 28.
        out.push_back({0, offset, k.type, gfx::DeclMethod::Default, k.usage, k.usageIndex});
        offset = uint16_t(offset + gfx::declTypeSize(k.type));
    }
    out.push_back(gfx::declEnd());
    return out;
}

bool VertexDeclarationTable::create(gfx::Device* device, bool fixedPipeline)
{
    if (!device)
        return false;
    for (int32_t id = 0; id < kKinds; ++id) {
        // The declaration is filed under the mesh's own kind, whichever layout it describes. On a
        // fixed pipeline kind 5 gets the elements of kind 4, which cover the first 32 bytes of its
        // 52-byte vertex; buffers must still be stepped by stride(5).
        const int32_t source = fixedPipeline ? fallback(id) : id;
        if (source >= kNoFallback)
            continue;
        const std::vector<gfx::VertexElement> elements = elementsOf(source);
        // Declarations made before a failure stay in their slots until release().
        if (gfx::failed(device->createVertexDeclaration(elements, declarations_[id])))
            return Log::error("Failed to create vertex declaration [%i]", id);
    }
    return true;
}

void VertexDeclarationTable::release()
{
    for (auto& d : declarations_)
        d.reset();
}

gfx::VertexDeclaration* VertexDeclarationTable::declaration(int32_t kind) const
{
    // The table keeps its reference; the pointer is null for an invalid kind and for a slot that
    // create() has not filled.
    return validKind(kind) ? declarations_[kind].get() : nullptr;
}

} // namespace qm

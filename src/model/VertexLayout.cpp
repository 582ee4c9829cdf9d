/*
 * Turns the declaration table's element lists into a lookup by component: for each stream kind,
 * the byte offset of each component and the size of a vertex. The table is built once and then
 * handed out by pointer.
 */
#include "model/VertexLayout.h"

#include "platform/gfx/DrawTypes.h"
#include "render/VertexDeclarationTable.h"

namespace qm {
namespace {

VertexComponent componentOf(const gfx::VertexElement& e)
{
    switch (e.usage) {
    case gfx::DeclUsage::Position: return VertexComponent::Position;
    case gfx::DeclUsage::Normal: return VertexComponent::Normal;
    case gfx::DeclUsage::Binormal: return VertexComponent::Binormal;
    case gfx::DeclUsage::TexCoord: return e.usageIndex == 0 ? VertexComponent::TexCoord0 : VertexComponent::TexCoord1;
    case gfx::DeclUsage::BlendIndices: return VertexComponent::BlendIndices;
    case gfx::DeclUsage::BlendWeight: return VertexComponent::BlendWeights;
    // Colour has no case of its own, so an element with any usage not listed above would also be
    // stored as colour.
    default: return VertexComponent::Color;
    }
}

// The class layouts are the declaration table's element lists.
std::array<VertexLayout, kMeshStreamKinds> buildLayouts()
{
    std::array<VertexLayout, kMeshStreamKinds> out;
    for (int32_t kind = 0; kind < kMeshStreamKinds; ++kind) {
        VertexLayout& layout = out[size_t(kind)];
        // Absent has to be -1, as 0 is the offset of a real component. Kind 2 ends with position
        // at 0, colour at 12, the first texture pair at 16 and a stride of 24.
        layout.offsets.fill(-1);
        for (const gfx::VertexElement& e : VertexDeclarationTable::elementsOf(kind)) {
            if (gfx::isDeclEnd(e))
                break;
            layout.offsets[size_t(componentOf(e))] = e.offset;
        }
        layout.stride = VertexDeclarationTable::stride(kind);
    }
    return out;
}

} // namespace

uint32_t componentBytes(VertexComponent component)
{
    // In the order of VertexComponent, which indexes it.
    static constexpr uint32_t kBytes[kVertexComponents] = {12, 12, 12, 8, 8, 4, 16, 4};
    return kBytes[size_t(component)];
}

const VertexLayout* vertexLayout(int32_t typeId)
{
    // Built on the first call and kept until exit, so returned pointers stay valid.
    static const std::array<VertexLayout, kMeshStreamKinds> layouts = buildLayouts();
    return typeId >= 0 && typeId < kMeshStreamKinds ? &layouts[size_t(typeId)] : nullptr;
}

} // namespace qm

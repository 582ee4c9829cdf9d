#pragma once

#include "platform/gfx/Ref.h"
#include "platform/gfx/VertexDeclaration.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qm {

namespace gfx {
class Device;
} // namespace gfx

// The device vertex declarations of the 25 mesh stream kinds, held by the render core.
// A fixed-pipeline device gets each kind's fall-back layout (a prefix of the kind's own).
class VertexDeclarationTable {
public:
    static constexpr int32_t kKinds = 25;
    static constexpr int32_t kNoFallback = 26;
    // The dynamic batch's kind: position, normal, colour, one texture coordinate pair.
    static constexpr int32_t kDcNormal = 6;
    // The kind whose class stores the 24-byte vertices of kind 2.
    static constexpr int32_t kTemp = 24;

    VertexDeclarationTable() { init(); }

    static const char* kindName(int32_t kind);
    // Bytes of one vertex of the kind.
    static uint32_t stride(int32_t kind);
    static int32_t fallback(int32_t kind);
    // The element list of a kind, closed by the end element.
    static std::vector<gfx::VertexElement> elementsOf(int32_t kind);

    // Clears the declarations; the element lists are static data.
    void init() { release(); }
    // Creates every declaration on the device; the first failure is logged and stops.
    bool create(gfx::Device* device, bool fixedPipeline);
    void release();
    gfx::VertexDeclaration* declaration(int32_t kind) const;

private:
    std::array<gfx::Ref<gfx::VertexDeclaration>, kKinds> declarations_;
};

} // namespace qm

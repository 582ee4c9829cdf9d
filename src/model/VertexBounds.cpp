/*
 * Finds the first vertex whose float components a mesh stream should not take, leaving at the
 * first bad value. Blend indices and colours are not looked at, being packed bytes and not floats.
 */
#include "model/VertexBounds.h"

#include "model/KzMeshStream.h"

#include <cmath>
#include <cstring>

namespace qm {

bool vertexValueInBounds(float value)
{
    return std::fabs(value) <= kMaxVertexComponent; // false for a NaN
}

int64_t firstVertexOutOfBounds(const KzMeshStream& stream)
{
    static constexpr VertexComponent kFloatComponents[] = {VertexComponent::Position, VertexComponent::Normal,
                                                           VertexComponent::Binormal, VertexComponent::TexCoord0,
                                                           VertexComponent::TexCoord1, VertexComponent::BlendWeights};
    for (uint32_t v = 0; v < stream.vertexCount(); ++v) {
        for (const VertexComponent c : kFloatComponents) {
            const uint8_t* p = stream.pointer(v, c);
            // A null pointer skips the component. A position has 12 bytes, so i runs over 3
            // floats.
            for (uint32_t i = 0; p && i < componentBytes(c) / 4; ++i) {
                float value;
                // Copied out because p is a byte pointer that need not be aligned for a float.
                std::memcpy(&value, p + 4 * i, 4);
                if (!vertexValueInBounds(value))
                    return v;
            }
        }
    }
    return -1;
}

} // namespace qm

#pragma once

#include <cstdint>

namespace qm {

// The fixed description of the shader set's numbered entries: names and effect source ids.
class ShaderNameTable {
public:
    static constexpr int32_t kVertexCount = 32;
    static constexpr int32_t kPixelCount = 31;

    struct Named {
        const char* name; // empty for an unused number
        int32_t sourceId; // negative: no source, never loaded
    };

    static Named vertex(int32_t number);
    static Named pixel(int32_t number);
    // The number of a named entry; -1 for a name the table does not hold.
    static int32_t vertexNumber(const char* name);
    static int32_t pixelNumber(const char* name);
    // The effect source file of a source id; empty when unknown.
    static const char* sourceFile(int32_t sourceId);
};

} // namespace qm

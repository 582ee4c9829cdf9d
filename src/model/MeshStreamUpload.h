#pragma once

#include <cstdint>

namespace qm {

class KzMeshStream;
struct GpuBufferTarget;

// Copies the leading destination-stride bytes of each source vertex into the destination's
// vertices; the source holds at least as many vertices (extra destination vertices stay).
void copyVertexPrefix(const KzMeshStream& source, KzMeshStream& destination);
// Writes the CPU vertices into the stream's device buffer, cutting each vertex to the
// buffer's stride when the buffer holds a fall-back layout.
bool copyToDevice(uint32_t lockFlags, KzMeshStream& mesh);
// Makes the stream's device buffer in the layout the device draws (the fall-back on the
// fixed pipeline).
bool createStreamBuffer(KzMeshStream& mesh, const GpuBufferTarget& target, uint32_t dynamicFlags);
// createStreamBuffer, then copyToDevice; logged and false on failure.
bool uploadMeshStream(uint32_t dynamicFlags, const GpuBufferTarget& target, KzMeshStream& mesh);

} // namespace qm

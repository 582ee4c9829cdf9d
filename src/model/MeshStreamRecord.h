#pragma once

#include <cstdint>
#include <memory>

namespace qm {

class DataStream;
class KzMeshStream;

// The stored mesh stream: u32 magic 0x89EFA012, u32 vertex type id, u32 vertex count, then
// the raw vertices of that kind.

// out is null unless the whole record was read; -1 for a wrong magic or kind.
int32_t readMeshStream(DataStream& stream, std::unique_ptr<KzMeshStream>& out);
// Reads into an existing stream of the same kind; -1 when the kind differs.
int32_t reloadMeshStream(DataStream& stream, KzMeshStream& existing);
int32_t writeMeshStream(DataStream& stream, const KzMeshStream& mesh);

} // namespace qm

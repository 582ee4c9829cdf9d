#pragma once

#include "core/math/Pose.h"
#include "model/KzMesh.h"
#include "model/KzMeshStream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qm {

// One object's copy of a skinned level's weighted streams, into which the CPU writes the
// skinned vertices each frame. Slots of streams without weights stay empty: the level's own
// stream is drawn for them.
class MeshInstance {
public:
    static constexpr uint32_t kAllocated = 1u << 0;

    // Joins the level's instance list.
    explicit MeshInstance(KzMesh& level);
    ~MeshInstance();
    MeshInstance(const MeshInstance&) = delete;
    MeshInstance& operator=(const MeshInstance&) = delete;

    bool allocate(const MeshDevice& device);
    bool deallocate();
    // Without a palette a plain copy; else one matrix per bone of the level's table.
    void skin(std::span<const Pose> palette);
    // Copies every stream to its device buffer, discarding the old contents.
    bool uploadSkinned();
    bool drawSubset(const MeshDevice& device, int32_t subset);

    bool allocated() const { return (instanceFlags & kAllocated) != 0; }

    // A palette matrix in four lanes: the rotation rows and the translation, each padded
    // with a zero, so that a vertex's x, y and z are blended side by side.
    struct alignas(16) LaneBone {
        float row[3][4];
        float translation[4];
    };

    KzMesh* mesh;
    std::vector<std::unique_ptr<KzMeshStream>> streams;
    uint32_t instanceFlags = 0;

private:
    static constexpr size_t kPalettePlaces = 256;

    void skinStream(const KzMeshStream& source, KzMeshStream& destination, std::span<const LaneBone> table) const;
};

} // namespace qm

#pragma once

#include "core/math/BoneTransform.h"
#include "core/math/Pose.h"
#include "model/MeshBounds.h"
#include "render/material/MaterialDesc.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm {

// One drawn part of a level: a range of the index list over one vertex stream, with its
// material and box.
struct MeshSubset {
    static constexpr uint64_t kMinBytes = 24 + MaterialDesc::kBlockSize + 4 + MeshBounds::kBytes;

    uint32_t streamIndex = 0;
    uint32_t unused = 0;
    uint32_t vertexCount = 0;
    uint32_t startIndex = 0;
    uint32_t indexCount = 0;
    uint32_t primitiveCount = 0;
    MaterialDesc material;
    MeshBounds bounds;
};

// One bone of a level's table. The palette slot word: low byte the palette place plus one,
// second byte the parent's table index plus one, third byte the lip-sync offset record's
// index plus one; bit 26 root motion, bit 28 passed to the skeleton.
struct MeshBone {
    static constexpr uint64_t kMinBytes = 2 + 4 + 48 + 48 + 40;
    static constexpr uint32_t kRootMotionBit = 1u << 26;

    std::string name;
    uint32_t paletteSlot = 0;
    Pose boneOffset;
    Pose boneReference;
    BoneTransform bind; // the rest pose

    // Palette place, parent and offset record as indices; -1 for none.
    int32_t palettePlace() const { return int32_t(paletteSlot & 0xFFu) - 1; }
    int32_t parent() const { return int32_t((paletteSlot >> 8) & 0xFFu) - 1; }
    int32_t offsetRecord() const { return int32_t((paletteSlot >> 16) & 0xFFu) - 1; }
};

// A bone's local transform at full weight of each of the eight visemes (320 bytes).
using LipOffsetRecord = std::array<BoneTransform, 8>;

} // namespace qm

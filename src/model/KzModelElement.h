#pragma once

#include "model/KzMesh.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm {

class DataStream;

// One element of a mesh model: three levels of detail and the element's flags.
struct KzModelElement {
    static constexpr uint32_t kMagic = 0x81190FA8;
    static constexpr uint32_t kHidden = 1u << 0;
    static constexpr uint32_t kSkinned = 1u << 1;
    static constexpr uint32_t kLevelValues = 1u << 2;
    static constexpr int32_t kLevels = 3;

    std::string name;
    std::array<KzMesh, kLevels> levels;
    std::array<uint32_t, kLevels> levelValues{};
    uint32_t elementFlags = 0;

    int32_t read(DataStream& stream, bool isHeader);
    // Recomputes the skinned and hidden bits (a "_hide" suffix is cut) before writing.
    int32_t write(DataStream& stream, bool isHeader);

    bool allocate(const MeshDevice& device, const char* modelName);
    // Every level is on the device or flagged empty or bad (then it is never drawn).
    bool drawableLevelsAllocated() const;
    bool deallocate();
    void release();
    bool validateTextures() const;

private:
    void prepareForWrite();
};

} // namespace qm

#pragma once

#include <array>
#include <cstdint>

namespace qm {

class TextureHandle;

// Binding a texture handle to sampler stages: the stage texture goes into the shader set's
// draw state, the address modes and filters into the state cache. Reads the current
// material environment.
class TextureBinding {
public:
    static constexpr int32_t kMaxStages = 8;
    using StageList = std::array<int32_t, kMaxStages>;

    static void bind(const TextureHandle& handle, int32_t stage, int32_t textureClass, bool bestFilters);
    static void bindAllocating(TextureHandle& handle, int32_t stage, int32_t textureClass, bool bestFilters);
    // Every stage of the list up to the first negative one.
    static void bindStages(const TextureHandle& handle, const StageList& stages, int32_t textureClass,
                           bool bestFilters);
    static void bindStagesAllocating(TextureHandle& handle, const StageList& stages, int32_t textureClass,
                                     bool bestFilters);
};

} // namespace qm

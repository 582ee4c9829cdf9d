#pragma once

#include "render/RenderListEntry.h"

#include <cstdint>
#include <functional>

namespace qm {

class RenderListScene;

// The registered drawables and the active ones of this frame, walked pass by pass and level
// by level. Main thread only.
class RenderList {
public:
    static constexpr int32_t kNoLevel = 100000000;
    static constexpr int32_t kShadowLevel = 100;

    // The detail level of the current video row and the shader set's unbinding, which the
    // fixed-pipeline orders run first.
    void setDetails(std::function<int32_t()> details) { details_ = std::move(details); }
    void setUnbindShaders(std::function<void()> unbind) { unbindShaders_ = std::move(unbind); }

    bool add(RenderListEntry& entry);
    void refreshActiveFlags();
    void collectActive();
    void collectAll();
    void renderPass(RenderListScene* scene, int32_t pass, int32_t mode);
    void renderScene(RenderListScene* scene);
    void renderWithoutScene();
    void renderDepthPass(RenderListScene* scene);
    void renderRainMapPass(int32_t pass, float originX, float originZ, int32_t value);

    const RenderListEnds& registered() const { return registered_; }
    const RenderListEnds& active() const { return active_; }

private:
    using Visit = std::function<int32_t(RenderListEntry&, int32_t level)>;
    // Walks the active list from its last end (newest first) or its first end, level by level.
    void levelLoop(bool fromLast, const Visit& visit);
    int32_t details() const { return details_ ? details_() : 2; }
    void unbindShaders();

    RenderListEnds registered_;
    RenderListEnds active_;
    std::function<int32_t()> details_;
    std::function<void()> unbindShaders_;
};

} // namespace qm

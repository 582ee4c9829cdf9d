#pragma once

#include "render/texture/TextureHandle.h"
#include "resources/manager/ResourceRecord.h"
#include "resources/manager/ResourceUser.h"
#include "scene/rain/KzRainMapData.h"

#include <cstdint>

namespace qm {

class RainPainter;

// A scene's rain: the rain map of the scene's name, its two textures and the level of the
// render list it draws at, around the camera.
class RainMap final : public ResourceUser {
public:
    static constexpr uint32_t kRegistered = 2;
    static constexpr uint32_t kAllocated = 4;
    static constexpr uint32_t kShown = 8;
    static constexpr uint32_t kFailed = 16;
    static constexpr int32_t kLevel = 10000;

    explicit RainMap(ResourceRecord<KzRainMapData>& record);
    ~RainMap() override;
    RainMap(const RainMap&) = delete;
    RainMap& operator=(const RainMap&) = delete;

    const char* resourceUserName() const override { return record_.name(); }

    bool allocate(int32_t textureQuality);
    void release();
    // The render-list callback of the scene pass: the next level wanted, 0 when done, -1 none.
    int32_t renderPass(int32_t level, int32_t mode, RainPainter& painter);
    bool draw(RainPainter& painter);

    uint32_t flags = 0;
    int32_t level = kLevel;
    ResourceRecord<KzRainMapData>& record() { return record_; }
    TextureHandle& splashTexture() { return splash_; }
    TextureHandle& streakTexture() { return streak_; }

private:
    void updateResidency(KzRainMapData& data);

    ResourceRecord<KzRainMapData>& record_;
    TextureHandle splash_;
    TextureHandle streak_;
};

} // namespace qm

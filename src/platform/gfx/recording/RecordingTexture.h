#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/Texture.h"
#include "platform/gfx/recording/RecordedObject.h"
#include "platform/gfx/recording/RecordingSurface.h"

namespace qm::gfx {

class RecordingTexture final : public Texture, public RecordedObject {
public:
    // `top` describes level 0; `levels` is the final level count.
    RecordingTexture(const std::shared_ptr<RecordingCore>& core, std::string id, Accounting accounting,
                     const SurfaceDesc& top, std::uint32_t levels, bool lockable);

    ResourceType type() const override { return ResourceType::Texture; }
    Pool pool() const override { return pool_; }
    std::uint32_t levelCount() const override;
    Result getLevelDesc(std::uint32_t level, SurfaceDesc& out) const override;
    Result getSurfaceLevel(std::uint32_t level, Surface*& out) override;
    Result lockRect(std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags) override;
    Result unlockRect(std::uint32_t level) override;

    // The memory of one level, for tests; null for a level that does not exist.
    SurfaceMemory* levelMemory(std::uint32_t level);

private:
    Pool pool_;
    std::vector<std::unique_ptr<RecordingSurface>> levels_;
};

} // namespace qm::gfx

#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/Surface.h"
#include "platform/gfx/recording/RecordedObject.h"
#include "platform/gfx/SurfaceMemory.h"

namespace qm::gfx {

class RecordingSurface final : public Surface, public RecordedObject {
public:
    RecordingSurface(std::shared_ptr<RecordingCore> core, std::string id, Accounting accounting,
                     const SurfaceDesc& desc, bool lockable);
    ~RecordingSurface() override = default;

    // Mip chain of a texture: `count` quiet surfaces named "<owner>.L<i>" (faces add ".F<f>").
    static std::vector<std::unique_ptr<RecordingSurface>> chain(const std::shared_ptr<RecordingCore>& core,
                                                                const std::string& owner, SurfaceDesc top,
                                                                std::uint32_t count, bool lockable);

    ResourceType type() const override { return ResourceType::Surface; }
    Pool pool() const override { return desc_.pool; }
    SurfaceDesc desc() const override;
    Result lockRect(LockedRect& out, const Rect* rect, std::uint32_t flags) override;
    Result unlockRect() override;

    // Lock and unlock without a transcript line, for the owning texture.
    Result lockQuiet(LockedRect& out, const Rect* rect);
    Result unlockQuiet() { return memory_.unlock(); }
    const SurfaceDesc& description() const { return desc_; }
    SurfaceMemory& memory() { return memory_; }
    // A new size and format with cleared contents (the back buffer after a reset).
    void reshape(const SurfaceDesc& desc);

private:
    SurfaceDesc desc_;
    bool lockable_;
    SurfaceMemory memory_;
};

// Number of levels of a full mip chain down to 1x1.
std::uint32_t fullChainLength(std::uint32_t width, std::uint32_t height);

} // namespace qm::gfx

/*
 * Declares a cube texture that owns the surfaces of its six faces and gives callers plain pointers
 * to them.
 */
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/recording/RecordedObject.h"
#include "platform/gfx/recording/RecordingSurface.h"

namespace qm::gfx {

class RecordingCubeTexture final : public CubeTexture, public RecordedObject {
public:
    RecordingCubeTexture(const std::shared_ptr<RecordingCore>& core, std::string id, Accounting accounting,
                         const SurfaceDesc& top, std::uint32_t levels, bool lockable);

    ResourceType type() const override { return ResourceType::CubeTexture; }
    Pool pool() const override { return pool_; }
    std::uint32_t levelCount() const override;
    Result getLevelDesc(std::uint32_t level, SurfaceDesc& out) const override;
    Result getCubeMapSurface(CubeFace face, std::uint32_t level, Surface*& out) override;
    Result lockRect(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                    std::uint32_t flags) override;
    Result unlockRect(CubeFace face, std::uint32_t level) override;

private:
    // Gives null when the face or level is out of range, which the callers turn into InvalidCall.
    RecordingSurface* find(CubeFace face, std::uint32_t level) const;

    Pool pool_;
    // The first index is the numeric CubeFace value, the second the mip level. The unique_ptr is
    // the owner, so a pointer from getCubeMapSurface refers to a surface held here.
    std::array<std::vector<std::unique_ptr<RecordingSurface>>, 6> faces_;
};

} // namespace qm::gfx

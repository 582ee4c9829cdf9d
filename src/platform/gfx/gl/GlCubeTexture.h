/*
 * Presents a GlTextureLevels store as a cube texture for callers and as a GlSampled for the
 * device, which reaches the GL texture through levels().
 */
#pragma once

#include <memory>

#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/gl/GlSampled.h"
#include "platform/gfx/gl/GlTextureLevels.h"

namespace qm::gfx {

class GlCubeTexture final : public CubeTexture, public GlSampled {
public:
    // Levels must not be null: the store is used straight away to call countOn with this object.
    explicit GlCubeTexture(std::unique_ptr<GlTextureLevels> levels) : levels_(std::move(levels)) { levels_->countOn(this); }

    ResourceType type() const override { return ResourceType::CubeTexture; }
    Pool pool() const override { return levels_->pool(); }
    std::uint32_t levelCount() const override { return levels_->levelCount(); }
    Result getLevelDesc(std::uint32_t level, SurfaceDesc& out) const override;
    Result getCubeMapSurface(CubeFace face, std::uint32_t level, Surface*& out) override;
    Result lockRect(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags) override;
    Result unlockRect(CubeFace face, std::uint32_t level) override;
    const GlTextureLevels& levels() const override { return *levels_; }

private:
    // Sole owner of the store; the reference levels() returns is good while this texture lives.
    std::unique_ptr<GlTextureLevels> levels_;
};

} // namespace qm::gfx

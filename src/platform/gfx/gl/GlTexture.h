/*
 * Joins the public texture interface with the view the device binds to a sampler stage. Both are
 * served by one GlTextureLevels, which the texture owns and which holds the GL texture and its
 * surfaces.
 */
#pragma once

#include <memory>

#include "platform/gfx/Texture.h"
#include "platform/gfx/gl/GlSampled.h"
#include "platform/gfx/gl/GlTextureLevels.h"

namespace qm::gfx {

class GlTexture final : public Texture, public GlSampled {
public:
    // `levels` must not be null. countOn runs here because the surfaces exist before the texture
    // they are to count on.
    explicit GlTexture(std::unique_ptr<GlTextureLevels> levels) : levels_(std::move(levels)) { levels_->countOn(this); }

    ResourceType type() const override { return ResourceType::Texture; }
    Pool pool() const override { return levels_->pool(); }
    std::uint32_t levelCount() const override { return levels_->levelCount(); }
    Result getLevelDesc(std::uint32_t level, SurfaceDesc& out) const override;
    Result getSurfaceLevel(std::uint32_t level, Surface*& out) override;
    Result lockRect(std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags) override;
    Result unlockRect(std::uint32_t level) override;
    const GlTextureLevels& levels() const override { return *levels_; }

private:
    std::unique_ptr<GlTextureLevels> levels_;
};

} // namespace qm::gfx

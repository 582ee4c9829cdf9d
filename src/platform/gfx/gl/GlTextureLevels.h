#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gl/GlSurface.h"

namespace qm::gfx {

// The GL texture of a flat or cube texture and one surface per face and level.
class GlTextureLevels {
public:
    // levels 0 asks for the whole chain down to 1x1.
    GlTextureLevels(std::shared_ptr<GlCore> core, const SurfaceDesc& top, std::uint32_t levels, bool cube);
    ~GlTextureLevels();
    GlTextureLevels(const GlTextureLevels&) = delete;
    GlTextureLevels& operator=(const GlTextureLevels&) = delete;

    static std::uint32_t fullChain(std::uint32_t width, std::uint32_t height);

    bool valid() const { return texture_ != 0; }
    std::uint32_t texture() const { return texture_; }
    std::uint32_t levelCount() const { return levels_; }
    bool cube() const { return cube_; }
    Pool pool() const { return pool_; }
    // Null for a face or level that does not exist.
    GlSurface* surface(std::uint32_t face, std::uint32_t level) const;

    // Makes every surface count on the texture that holds these levels.
    void countOn(RefCounted* texture) const
    {
        for (const auto& surface : surfaces_)
            surface->countOn(texture);
    }

    // The texture calls; INVALIDCALL for a face or level that does not exist.
    Result levelDesc(std::uint32_t level, SurfaceDesc& out) const;
    Result surfaceAt(std::uint32_t face, std::uint32_t level, Surface*& out) const;
    Result lockRect(std::uint32_t face, std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags) const;
    Result unlockRect(std::uint32_t face, std::uint32_t level) const;

private:
    std::shared_ptr<GlCore> core_;
    std::uint32_t texture_ = 0;
    std::uint32_t levels_ = 0;
    bool cube_ = false;
    Pool pool_;
    DefaultPoolCount counted_{*core_, pool_};
    std::vector<std::unique_ptr<GlSurface>> surfaces_; // face-major
};

} // namespace qm::gfx

#pragma once

#include <cstdint>
#include "platform/gfx/Ref.h"

#include <memory>

namespace qm {

namespace gfx {
class BaseTexture;
}

class TextureHandle;
class TextureRegistry;

// One texture known to the renderer, shared by name and counted by the handle frames
// attached to it. Creates its device texture on demand and drops it when the device is
// lost or nobody used it for a while.
class DXTextureHandler {
public:
    // Kind ids.
    static constexpr uint32_t kFile = 0;
    static constexpr uint32_t kPacked = 1;
    static constexpr uint32_t kCompressedPacked = 2;
    static constexpr uint32_t kMovie = 3;
    static constexpr uint32_t kProcedural = 4;

    // State flags.
    static constexpr uint32_t kHasAlpha = 2;
    static constexpr uint32_t kAlphaKnown = 4;

    // Type until the first attaching handle gives its own.
    static constexpr uint32_t kNoType = 4;

    // Creation flags of createFromMemory.
    static constexpr uint32_t kCreateUncompressed = 2;
    static constexpr uint32_t kCreateCompress = 4;
    static constexpr uint32_t kCreateAlpha = 8;
    static constexpr uint32_t kCreateLinearMip = 16;
    static constexpr uint32_t kCreateNoMip = 32;
    static constexpr uint32_t kCreateLinearImage = 64;

    DXTextureHandler();
    virtual ~DXTextureHandler();
    DXTextureHandler(const DXTextureHandler&) = delete;
    DXTextureHandler& operator=(const DXTextureHandler&) = delete;

    // Slots in order.
    virtual void prepare() {}
    virtual uint32_t kindId() const = 0;
    virtual bool allocate() = 0;
    virtual bool createMovieSurface() { return false; }
    virtual void unload();
    virtual void releaseExtra() {}
    virtual void releaseTexture();
    virtual bool isScreenShot() const { return false; }
    virtual bool openMovie() { return false; }
    virtual bool isMoviePlaying() const { return false; }
    virtual bool hasMovie() const { return false; }
    virtual uint32_t width() const { return 0; }
    virtual uint32_t height() const { return 0; }
    virtual uint32_t format() const { return 0; }

    // Take and drop one reference from a handle's frame slot (0: the main slot).
    static bool attach(uint32_t flags, DXTextureHandler* handler, int32_t frame, TextureHandle& handle);
    static bool detach(DXTextureHandler* handler, int32_t frame, TextureHandle& handle, bool force);

    // Makes the device texture from an image file held in memory (DDS or TGA).
    bool createFromMemory(const uint8_t* data, uint32_t size, uint32_t createFlags);
    void checkAlpha(const uint8_t* data, uint32_t size);

    const char* name() const { return name_; }
    int32_t referenceCount() const { return referenceCount_; }
    gfx::BaseTexture* texture() const { return texture_.get(); }
    void setTexture(gfx::Ref<gfx::BaseTexture> texture);
    uint32_t textureType() const { return textureType_; }
    void setTextureType(uint32_t type) { textureType_ = type; }
    float unloadTime() const { return unloadTime_; }
    void setUnloadTime(float time) { unloadTime_ = time; }
    uint32_t allocationFlags() const { return allocationFlags_; }
    uint32_t stateFlags() const { return stateFlags_; }
    bool hasAlpha() const { return (stateFlags_ & kHasAlpha) != 0; }
    uint32_t dataSize() const { return dataSize_; }
    uint32_t usage() const { return usage_; }

    TextureRegistry* registry() const { return registry_; }
    void setRegistry(TextureRegistry* registry) { registry_ = registry; }

protected:
    void setName(const char* name);
    void setAlpha(bool alpha);

    uint32_t dataSize_ = 0;
    int32_t referenceCount_ = 0;
    gfx::Ref<gfx::BaseTexture> texture_;
    uint32_t textureType_ = kNoType;
    float unloadTime_ = 0.0f;
    uint32_t allocationFlags_ = 0;
    uint32_t stateFlags_ = 0;
    uint32_t usage_ = 0;
    TextureRegistry* registry_ = nullptr;

private:
    char name_[128] = {};
};

} // namespace qm

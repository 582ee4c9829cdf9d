/*
 * Shares one texture among many handle frames by counting references. attach fills a frame slot
 * and may create the device texture first; detach empties the slot and can unload the texture once
 * the count is 0. Derived handlers supply the loading through allocate.
 */
#include "render/texture/DXTextureHandler.h"

#include "core/log/Log.h"
#include "platform/gfx/BaseTexture.h"
#include "render/texture/TextureHandle.h"
#include "render/texture/TextureRegistry.h"

#include <cstdio>

namespace qm {

DXTextureHandler::DXTextureHandler() = default;

DXTextureHandler::~DXTextureHandler() = default;

void DXTextureHandler::setName(const char* name)
{
    // Longer names are cut to 127 characters; null gives an empty name.
    std::snprintf(name_, sizeof name_, "%s", name ? name : "");
}

void DXTextureHandler::setAlpha(bool alpha)
{
    stateFlags_ = alpha ? (stateFlags_ | kHasAlpha) : (stateFlags_ & ~kHasAlpha);
}

void DXTextureHandler::setTexture(gfx::Ref<gfx::BaseTexture> texture)
{
    texture_ = std::move(texture);
}

void DXTextureHandler::unload()
{
    releaseTexture();
    releaseExtra();
}

void DXTextureHandler::releaseTexture()
{
    texture_.reset();
}

bool DXTextureHandler::attach(uint32_t flags, DXTextureHandler* handler, int32_t frame, TextureHandle& handle)
{
    DXTextureHandler*& slot = handle.frameSlot(frame);
    if (slot)
        return Log::systemError(" Texture [%s] already allocated. Possible reference overload", handle.name());
    if (handler->textureType_ == kNoType)
        handler->textureType_ = handle.type();
    // Set before allocate, which reads them; 0 keeps the flags of an earlier attach.
    if (flags)
        handler->allocationFlags_ = flags;
    if (!handler->texture_ || handler->isScreenShot()) {
        const TextureRegistry* registry = handler->registry_;
        // Until the registry has allocated everything, or with kAttachOnly, the handler is
        // attached without a texture.
        if (registry && registry->allAllocated() && !(handler->allocationFlags_ & TextureHandle::kAttachOnly)) {
            // On failure the slot and the count are still untouched, so there is nothing to
            // detach.
            if (!handler->allocate())
                return false;
            handler->unloadTime_ = 0.0f;
        }
    }
    ++handler->referenceCount_;
    handle.frameSlot(frame) = handler;
    return true;
}

bool DXTextureHandler::detach(DXTextureHandler* handler, int32_t frame, TextureHandle& handle, bool force)
{
    if (handle.frame(frame) != handler)
        return Log::systemError("Texture [%s] not attached to [%s]", handle.fileName(), handler ? handler->name() : "");
    handle.frameSlot(frame) = nullptr;
    if (handler->referenceCount_ > 0)
        --handler->referenceCount_;
    // Without force the texture stays loaded at count 0, ready for another attach.
    if (handler->referenceCount_ == 0 && force)
        handler->unload();
    return true;
}

} // namespace qm

/*
 * Readies a texture on demand and binds it. The handle gets its handler first, because the device
 * texture is then created through that handler; an unused handle goes straight to the bind.
 */
#include "scene/PaintTexture.h"

#include "render/material/TextureBinding.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"

namespace qm {

void bindPaintTexture(TextureHandle& texture, int32_t stage)
{
    if (texture.used() && !texture.handler())
        texture.allocateDefault(0, false);
    if (DXTextureHandler* handler = texture.used() ? texture.currentHandler() : nullptr; handler && !handler->texture())
        handler->allocate();
    TextureBinding::bind(texture, stage, 0, false);
}

} // namespace qm

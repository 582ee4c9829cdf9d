/*
 * Makes a texture from a packaged ".dds" file, handing its bytes over without decoding them here.
 * prepare opens the file just to check its alpha; allocate opens it again to create the texture.
 */
#include "render/texture/DXPackedTextureHandler.h"

#include "core/log/Log.h"
#include "render/texture/PackagedImage.h"
#include "render/texture/TextureHandle.h"
#include "render/texture/TextureRegistry.h"

namespace qm {

void DXPackedTextureHandler::prepare()
{
    FilePackageData* database = registry() ? registry()->environment().database : nullptr;
    const uint32_t id = PackagedImage::find(database, ".dds", name());
    PackagedImage image;
    // A non-zero id implies a database, since find returns 0 without one.
    if (id && image.open(*database, id))
        checkAlpha(image.data(), image.size());
}

bool DXPackedTextureHandler::allocate()
{
    if (texture())
        return true;
    FilePackageData* database = registry() ? registry()->environment().database : nullptr;
    const uint32_t id = PackagedImage::find(database, ".dds", name());
    if (!id)
        return Log::error("Missed texture [%s.dds]", name());
    PackagedImage image;
    if (!image.open(*database, id))
        return false;
    const uint32_t flags = (allocationFlags_ & TextureHandle::kNoMipFilter) ? kCreateNoMip : 0;
    // The bytes stay mapped or unpacked until image is destroyed on return, after the texture has
    // been made.
    return createFromMemory(image.data(), image.size(), flags);
}

} // namespace qm

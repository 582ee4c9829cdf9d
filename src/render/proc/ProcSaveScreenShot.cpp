/*
 * Serves the picture of a save in both directions: capture draws the view into a render target and
 * hands the pixels to the caller, while setImage turns a given picture into a texture. Both start
 * by unloading, because they share the inherited texture, usage, pool and mip fields but need
 * different values in them. drawSaveView runs only between capture's begin and end, and leans on
 * the context's optional hooks for camera, movies and overlay.
 */
#include "render/proc/ProcSaveScreenShot.h"

#include "core/log/Log.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/texture/TextureSaver.h"
#include "platform/gfx/texture/TextureTypes.h"
#include "render/RenderCore.h"
#include "render/image/ImageCodecs.h"
#include "render/proc/RenderTargetContext.h"

#include <vector>

namespace qm {

namespace {

// Bits in the answer of the engineFlags hook; the first one set cancels the second when
// drawSaveView picks its mode.
constexpr uint32_t kForcedCamera = 0x10;
constexpr uint32_t kGameCameraFlag = 0x20;
constexpr int32_t k2dMode = 9;
constexpr int32_t kGameMode = 1;
constexpr int32_t k3dMode = 10;
constexpr int32_t kNamedScreenKind = 7;
constexpr int32_t kSceneKind = 2;

} // namespace

ProcSaveScreenShot::ProcSaveScreenShot(const char* name, RenderTargetContext& context, int32_t details)
    : ProcRenderTarget(name, context, details)
{
    requestedWidth_ = kWidth;
    requestedHeight_ = kHeight;
    // Starting values only: capture sets its own format and pool before it creates the target, and
    // allocate sets the pool again.
    format_ = gfx::Format::X8R8G8B8;
    pool_ = gfx::Pool::Managed;
    depth_ = true;
    dynamic_ = true;
    endFilter_ = gfx::texfilter::Linear;
}

bool ProcSaveScreenShot::allocate()
{
    // True here means nothing failed, not that a texture exists; check texture() to tell the two
    // apart.
    if (image_.width() <= 0 || image_.height() <= 0 || image_.pixelByteCount() <= 0)
        return true;
    // The loader reads a whole TGA file, so the header must be in the buffer before the call
    // below, and the length passed is the header plus the pixels.
    image_.writeTgaHeader();
    usage_ = 0;
    pool_ = gfx::Pool::Managed;
    dynamic_ = false;
    mipLevels_ = 1;
    return createFromMemory(image_.data(), uint32_t(image_.pixelByteCount()) + ImageBuffer::kHeaderSize,
                            kCreateUncompressed | kCreateNoMip);
}

bool ProcSaveScreenShot::setImage(const ImageBuffer& image)
{
    unload();
    image_.convertFrom(image);
    return allocate();
}

// The camera mode is overridden for the draw (2D games their flat mode, else the game or 3D
// mode) and the mode held before is put back: the real one, never the effective player mode
// of a playing command list.
void ProcSaveScreenShot::drawSaveView()
{
    RenderTargetContext& c = context_;
    const bool named = c.screenNamed && c.screenNamed();
    Log::systemInfo("Generate screen shot for save game");
    if (c.resetSceneCamera)
        c.resetSceneCamera();
    const uint32_t flags = c.engineFlags ? c.engineFlags() : 0;
    // is2d wins outright. Otherwise flags of 0x20 give mode 1, while 0x30, or 0 when the hook is
    // unset, give mode 10.
    const int32_t mode = c.is2d ? k2dMode : ((flags & kGameCameraFlag) && !(flags & kForcedCamera)) ? kGameMode : k3dMode;
    // The -1 stands for an unset hook, and the negative value later skips the restore.
    const int32_t previous = c.overrideCameraMode ? c.overrideCameraMode(mode) : -1;
    RenderList& list = c.core().renderList();
    list.refreshActiveFlags();
    list.collectActive();
    if (c.updateMovies)
        c.updateMovies();
    if (c.renderCameraView)
        c.renderCameraView(named ? kNamedScreenKind : kSceneKind);
    if (c.overrideCameraMode && previous >= 0)
        c.overrideCameraMode(previous);
    if (c.resetSceneCamera)
        c.resetSceneCamera();
}

bool ProcSaveScreenShot::capture(ImageBuffer& image)
{
    gfx::Device* d = device();
    // A lost device draws nothing: the save goes without its picture.
    if (!d || gfx::failed(d->testCooperativeLevel()))
        return false;
    // A texture made from an image is not a render target, so it has to go before the block below
    // sets up the target.
    unload();
    image_.freePixels();
    if (!texture()) {
        usage_ = gfx::usage::RenderTarget;
        pool_ = gfx::Pool::Default;
        format_ = gfx::Format::A8R8G8B8;
        dynamic_ = true;
        mipLevels_ = 1;
        if (!create())
            return false;
    }
    if (begin(true)) {
        // Without a scene the overlay is drawn if it is shown; failing that, the picture holds
        // just what begin left.
        if (context_.view().scene)
            drawSaveView();
        else if (context_.overlayShown && context_.overlayShown())
            context_.core().overlay().render();
        end();
    }
    std::vector<uint8_t> png;
    if (gfx::failed(gfx::TextureSaver::saveTextureToFileInMemory(*d, *static_cast<gfx::Texture*>(texture()),
                                                                 gfx::ImageFileFormat::Png, png)))
        return Log::error("Can't save screen shoot to file in memory");
    // The caller's pixels are dropped only once the PNG exists, so each return above leaves
    // `image` as it was.
    image.freePixels();
    return loadImageFromMemory(uint32_t(png.size()), image, png.data(), false);
}

} // namespace qm

/*
 * Builds the frame's bloom and depth of field from one downscaled copy of the back buffer.
 * render() reads the video settings, fills hdr1_ through downsample(), then runs renderBloom() and
 * renderDepthOfField() in that order, each ending by placing an overlay item that shows its
 * result. hdr2_ is the scratch target of both blurs, hdr3_ holds the bloom and depth_ the mask.
 * Effects that are off, or lack a source texture, go through remove().
 */
#include "render/PostProcessing.h"

#include "core/log/Log.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/RenderSettings.h"
#include "render/proc/ProcDeph.h"
#include "render/proc/ProcHDR.h"

namespace qm {

namespace {

void initTarget(TextureHandle& handle, const char* name)
{
    handle.init(name, TextureHandle::kFlat, 0, 0, 0);
}

// Over the whole virtual screen, at half intensity (the overlay doubles it).
void placeItem(StillFrameOverlay& overlay, const char* name, const char* image, const char* mask, int32_t first,
               int32_t second, uint32_t flags)
{
    // Slot 0 means no item of that name exists yet; later frames find the first one and place it
    // again instead of adding another.
    OverlayItemHandle item = overlay.findItem(name);
    if (item.slot == 0)
        item = overlay.createItem(name);
    OverlayItemPlacement placement;
    placement.texture = image;
    placement.mask = mask;
    placement.order = first;
    placement.particleOrder = second;
    placement.renderFlags = flags;
    overlay.placeItem(item, placement);
}

} // namespace

PostProcessing::PostProcessing(RenderCore& core) : core_(core)
{
    // The placeItem calls below repeat these names as texture and mask strings, so a rename has to
    // reach both places.
    initTarget(hdr1_, "ProcHDR1");
    initTarget(hdr2_, "ProcHDR2");
    initTarget(hdr3_, "ProcHDR3");
    initTarget(depth_, "ProcDepth");
}

PostProcessing::~PostProcessing()
{
    for (TextureHandle* h : {&hdr1_, &hdr2_, &hdr3_, &depth_})
        h->release(true);
}

bool PostProcessing::hasTexture(const TextureHandle& handle)
{
    const DXTextureHandler* h = handle.currentHandler();
    return h && h->texture();
}

bool PostProcessing::ensure(TextureHandle& handle)
{
    // An attached handler is enough here, even one without a texture; render() tests for the
    // texture itself through hasTexture().
    if (handle.handler())
        return true;
    return handle.allocateDefault(TextureHandle::kNoMipFilter, false);
}

ProcHDR* PostProcessing::hdrOf(const TextureHandle& handle)
{
    // Null when no handler is attached or it is of another type; callers treat both as a failed
    // step.
    return dynamic_cast<ProcHDR*>(handle.currentHandler());
}

bool PostProcessing::downsample()
{
    if (!ensure(hdr1_))
        return false;
    // hdr1_ stays attached but is not redrawn, so later passes read whatever it already holds.
    if (renderSettings().HDR_disable_downscale)
        return true;
    ProcHDR* target = hdrOf(hdr1_);
    if (!target || !target->downsampleBackBuffer())
        return Log::error("Can't render downsample in Bloom scene.");
    return true;
}

bool PostProcessing::renderBloom()
{
    if (!ensure(hdr2_) || !ensure(hdr3_))
        return false;
    ProcHDR* bright = hdrOf(hdr3_);
    if (!bright || !bright->brightPass(hdr1_))
        return Log::error("Can't render bright in Bloom scene");
    const RenderSettings& s = renderSettings();
    // The blur goes across from hdr3_ into hdr2_, then down from hdr2_ back into hdr3_, so the
    // item's image is the same target with or without it.
    if (!s.HDR_disable_bloom_blur) {
        ProcHDR* across = hdrOf(hdr2_);
        if (!across || !across->blur(hdr3_, s.HDR_bloom_offset, 0.0f))
            return Log::error("Can't render blur X in Bloom scene");
        if (!bright->blur(hdr2_, 0.0f, s.HDR_bloom_offset))
            return Log::error("Can't render blur Y in Bloom scene");
    }
    placeItem(core_.overlay(), kBloomItem, "ProcHDR3", "", -1, 0,
              OverlayItemPlacement::kSceneModes | OverlayItemPlacement::kSecondBlend);
    return true;
}

// Runs after the bloom: its blur overwrites the downscaled scene the bright pass reads.
bool PostProcessing::renderDepthOfField()
{
    if (!ensure(depth_) || !ensure(hdr2_))
        return false;
    const RenderSettings& s = renderSettings();
    if (!s.HDR_disable_depth_blur && !s.HDR_debug_downscale) {
        ProcHDR* across = hdrOf(hdr2_);
        if (!across || !across->blur(hdr1_, s.HDR_bloor_offset, 0.0f))
            return Log::error("Can't render blur X in Bloom scene");
        // Overwriting hdr2_ is harmless to the bloom, whose finished image already lies in hdr3_.
        ProcHDR* back = hdrOf(hdr1_);
        if (!back || !back->blur(hdr2_, 0.0f, s.HDR_bloor_offset))
            return Log::error("Can't render blur Y in Bloom scene");
    }
    auto* depth = dynamic_cast<ProcDeph*>(depth_.currentHandler());
    if (!depth || !depth->render())
        return Log::error("Can't render deph scene");
    placeItem(core_.overlay(), kDepthItem, "ProcHDR1", "ProcDepth", -2, -1,
              OverlayItemPlacement::kMaskAlphaAlone | OverlayItemPlacement::kSceneModes);
    return true;
}

bool PostProcessing::render()
{
    // Without a scene nothing is drawn or removed, so items placed earlier stay.
    if (!core_.currentView().scene)
        return true;
    const VideoSettings& row = core_.device().current();
    const bool bloom = row.pp_bloom == 1, depth = row.pp_depth == 1;
    bool removeBloom = !bloom, removeDepth = !depth;
    if (bloom || depth) {
        // A failed step returns before the removal below, leaving existing items and targets in
        // place.
        if (!downsample())
            return false;
        const bool source = hasTexture(hdr1_);
        if (bloom && source && !renderBloom())
            return false;
        if (depth && source && !renderDepthOfField())
            return false;
        // With bloom on and depth off, a present source removes only the depth effect; a missing
        // one makes both flags true, and all four targets are released.
        removeBloom = removeBloom || !source;
        removeDepth = removeDepth || !source;
    }
    if (removeBloom || removeDepth)
        remove(removeBloom, removeDepth);
    return true;
}

void PostProcessing::remove(bool bloom, bool depth)
{
    StillFrameOverlay& overlay = core_.overlay();
    if (bloom) {
        overlay.removeItem(overlay.findItem(kBloomItem));
        hdr3_.release(true);
    }
    if (depth) {
        overlay.removeItem(overlay.findItem(kDepthItem));
        depth_.release(true);
    }
    // Either effect alone still needs these two, so they go only when one call removes both.
    if (bloom && depth) {
        hdr1_.release(true);
        hdr2_.release(true);
    }
}

} // namespace qm

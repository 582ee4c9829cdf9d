#pragma once

#include "render/texture/TextureHandle.h"

namespace qm {

class ProcDeph;
class ProcHDR;
class RenderCore;

// Bloom and depth of field laid over the finished scene: small render targets drawn between
// the scene and the overlay, shown by two overlay items. Main thread only.
class PostProcessing {
public:
    static constexpr const char* kBloomItem = "hdr_effect_bloom";
    static constexpr const char* kDepthItem = "hdr_effect_depth_of_field";

    explicit PostProcessing(RenderCore& core);
    ~PostProcessing();
    PostProcessing(const PostProcessing&) = delete;
    PostProcessing& operator=(const PostProcessing&) = delete;

    // The chain of one frame; false when a step failed (its message is logged).
    bool render();
    // Deletes the items of the effects named and releases their targets (forced); with both,
    // the shared buffers too.
    void remove(bool bloom, bool depth);

    TextureHandle& downscaled() { return hdr1_; }
    TextureHandle& blurBuffer() { return hdr2_; }
    TextureHandle& bloomImage() { return hdr3_; }
    TextureHandle& depthImage() { return depth_; }

private:
    // Attaches the handle when it has no texture; false when that fails.
    static bool ensure(TextureHandle& handle);
    static bool hasTexture(const TextureHandle& handle);
    static ProcHDR* hdrOf(const TextureHandle& handle);
    bool downsample();
    bool renderBloom();
    bool renderDepthOfField();

    RenderCore& core_;
    TextureHandle hdr1_;
    TextureHandle hdr2_;
    TextureHandle hdr3_;
    TextureHandle depth_;
};

} // namespace qm

#pragma once

#include "render/proc/ProcRenderTarget.h"

namespace qm {

class TextureHandle;

// The bloom buffers ("prochdr1" to "prochdr3") and the shadow blur buffers: a downscaled copy
// of the back buffer, the bright pass and the blur, each drawn over the whole target.
class ProcHDR : public ProcRenderTarget {
public:
    static constexpr int32_t kVertexPlain = 6;  // "VS_HDR_plain"
    static constexpr int32_t kPixelBlur = 5;    // "PS_HDR_blur"
    static constexpr int32_t kPixelBright = 7;  // "PS_HDR_bright"

    ProcHDR(const char* name, RenderTargetContext& context, int32_t details);

    bool allocate() override;
    bool downsampleBackBuffer();
    bool brightPass(const TextureHandle& source);
    // Offsets in pixels of this target.
    bool blur(const TextureHandle& source, float offsetX, float offsetY);

private:
    // The source's current frame with a texture, else the message and null.
    DXTextureHandler* sourceOf(const TextureHandle& source) const;
    bool drawPass(DXTextureHandler& source, int32_t pixelShader, float offsetX, float offsetY);
    void setPassConstants(int32_t pixelShader, float offsetX, float offsetY);
};

} // namespace qm

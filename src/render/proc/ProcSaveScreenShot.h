#pragma once

#include "render/image/ImageBuffer.h"
#include "render/proc/ProcRenderTarget.h"

namespace qm {

// "procsavescreenshot": the small image at the front of a save file, and the save-slot images
// "procsavescreenshot0" to "procsavescreenshot3" shown again from their files. The handler
// keeps its image, so unloading drops only the texture.
class ProcSaveScreenShot : public ProcRenderTarget {
public:
    static constexpr uint32_t kWidth = 240;
    static constexpr uint32_t kHeight = 180;

    ProcSaveScreenShot(const char* name, RenderTargetContext& context, int32_t details);

    // Makes the texture from the held image; without one there is nothing to make.
    bool allocate() override;
    // Renders the save-game view and decodes it into `image`, which keeps its pixels when the
    // capture fails.
    bool capture(ImageBuffer& image);
    // Shows the colour of `image`; an empty one keeps the image held before.
    bool setImage(const ImageBuffer& image);

    const ImageBuffer& image() const { return image_; }

private:
    void drawSaveView();

    ImageBuffer image_;
};

} // namespace qm

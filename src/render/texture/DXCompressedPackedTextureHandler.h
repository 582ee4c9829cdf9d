#pragma once

#include "render/texture/DXMovieTextureHandler.h"

namespace qm {

class ImageBuffer;

// A texture made from the ".jpg" colour image of its name and the optional ".png" that
// gives its alpha; it can switch to the ".bik" movie of its name.
class DXCompressedPackedTextureHandler : public DXMovieTextureHandler {
public:
    explicit DXCompressedPackedTextureHandler(const char* name) : DXMovieTextureHandler(name) {}

    void prepare() override;
    uint32_t kindId() const override { return kCompressedPacked; }
    bool allocate() override;
    bool openMovie() override;

private:
    bool decode(ImageBuffer& image, bool& withAlpha);
    bool createUncompressed(const ImageBuffer& image);
};

} // namespace qm

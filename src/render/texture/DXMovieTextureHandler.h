#pragma once

#include "render/texture/DXTextureHandler.h"

namespace qm {

// A texture that shows the ".bik" movie of its name. The movie player (given through the
// texture environment) asks for the surface once it knows the frame size.
class DXMovieTextureHandler : public DXTextureHandler {
public:
    explicit DXMovieTextureHandler(const char* name) { setName(name); }

    uint32_t kindId() const override { return kMovie; }
    bool allocate() override;
    bool createMovieSurface() override;
    void releaseExtra() override;
    bool hasMovie() const override { return movie_; }
    // Plays the movie once from its start in place of the looping one.
    bool openMovie() override;
    bool isMoviePlaying() const override;
    uint32_t width() const override { return frameWidth_; }
    uint32_t height() const override { return frameHeight_; }

    // The movie player's frame information, before it asks for the surface.
    void setFrameInfo(uint32_t width, uint32_t height, bool alpha);

protected:
    bool pushMovie(bool loop);

    bool movie_ = false;
    uint32_t frameWidth_ = 0;
    uint32_t frameHeight_ = 0;
    bool frameAlpha_ = false;
};

} // namespace qm

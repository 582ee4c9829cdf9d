/*
 * Connects a texture to a movie player reached through callbacks in the texture environment.
 * pushMovie or openMovie starts the movie, and createMovieSurface makes the texture from the
 * values given to setFrameInfo, which must therefore be called first. movie_ records that the
 * player has this handler, and releaseExtra takes it back.
 */
#include "render/texture/DXMovieTextureHandler.h"

#include "core/log/Log.h"
#include "platform/gfx/Texture.h"
#include "render/texture/DeviceTextureCreation.h"
#include "render/texture/TextureRegistry.h"

namespace qm {

void DXMovieTextureHandler::setFrameInfo(uint32_t width, uint32_t height, bool alpha)
{
    frameWidth_ = width;
    frameHeight_ = height;
    frameAlpha_ = alpha;
}

bool DXMovieTextureHandler::pushMovie(bool loop)
{
    TextureRegistry* r = registry();
    if (!r || !r->environment().pushMovie)
        return false;
    movie_ = r->environment().pushMovie(*this, loop);
    return movie_;
}

bool DXMovieTextureHandler::allocate()
{
    if (texture())
        return true;
    return pushMovie(true);
}

bool DXMovieTextureHandler::openMovie()
{
    TextureRegistry* r = registry();
    if (!r || !r->environment().openMovie)
        return false;
    // Runs while movie_ still describes the old movie, so that one is popped before the new one
    // opens.
    releaseExtra();
    // The surface is made again at the movie's frame size.
    releaseTexture();
    movie_ = r->environment().openMovie(*this);
    // Success also needs a texture, so the surface has to exist by the time the callback returns.
    return movie_ && texture() != nullptr;
}

bool DXMovieTextureHandler::isMoviePlaying() const
{
    const TextureRegistry* r = registry();
    // Without a callback to ask, a started movie counts as playing.
    if (!movie_ || !r || !r->environment().moviePlaying)
        return movie_;
    return r->environment().moviePlaying(*this);
}

bool DXMovieTextureHandler::createMovieSurface()
{
    setAlpha(frameAlpha_);
    // Copies, because creation may shrink them; width() and height() go on reporting the movie's
    // frame size.
    uint32_t w = frameWidth_, h = frameHeight_, levels = 1;
    gfx::Format format = frameAlpha_ ? gfx::Format::A8R8G8B8 : gfx::Format::X8R8G8B8;
    gfx::Pool pool = gfx::Pool::Managed;
    auto made = createDeviceTexture(registry(), name(), w, h, levels, 0, format, pool);
    if (!made) {
        releaseExtra();
        return Log::error("Can't create movie texture [%s] with %ix%i", name(), int(frameWidth_), int(frameHeight_));
    }
    setTexture(std::move(made));
    return true;
}

void DXMovieTextureHandler::releaseExtra()
{
    TextureRegistry* r = registry();
    if (movie_ && r && r->environment().popMovie)
        r->environment().popMovie(*this);
    // Cleared so that a second call does not pop the movie again.
    movie_ = false;
}

} // namespace qm

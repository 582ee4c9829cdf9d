/*
 * Moves pixels between a surface's memory copy and its GL image, and creates the textures and
 * renderbuffers that surfaces sit on. A lock fills the copy from GL where needed and hands it out;
 * the unlock sends the copy back unless the lock was read-only. Creation, readback and upload
 * change GL's texture, renderbuffer or read framebuffer binding and do not restore it, so callers
 * must not rely on earlier bindings.
 */
#include "platform/gfx/gl/GlSurface.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>

#include "platform/gfx/texture/DxtDecoder.h"
#include "platform/gfx/gl/GlFormat.h"

namespace qm::gfx {

namespace {

// Uploads name a single cube face, but glBindTexture takes only the cube map as a whole, so any
// target other than 2D maps to GL_TEXTURE_CUBE_MAP.
GLenum bindTarget(GLenum target)
{
    return target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
}

bool isCompressed(Format format)
{
    GlFormat f;
    return GlFormat::lookup(format, f) && f.compressed;
}

// The null pointer reserves storage with undefined contents. No pixels are read, but GL still
// checks that format and type are legal.
void allocateLevel(GLenum target, GLint level, const GlFormat& f, bool expandDxt, GLsizei w, GLsizei h)
{
    if (expandDxt)
        glTexImage2D(target, level, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    else if (f.compressed)
        glTexImage2D(target, level, static_cast<GLint>(f.internalFormat), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(target, level, static_cast<GLint>(f.internalFormat), w, h, 0, f.format, f.type, nullptr);
}

} // namespace

GlSurface::GlSurface(std::shared_ptr<GlCore> core, const SurfaceDesc& desc, const GlImage& image, bool lockable,
                     bool ownsImage)
    : core_(std::move(core)), desc_(desc), image_(image), lockable_(lockable), ownsImage_(ownsImage)
{
}

GlSurface::~GlSurface()
{
    // The levels of a texture are built with ownsImage false: GlTextureLevels deletes the one
    // texture they share.
    if (!ownsImage_)
        return;
    if (image_.texture)
        glDeleteTextures(1, &image_.texture);
    if (image_.renderbuffer)
        glDeleteRenderbuffers(1, &image_.renderbuffer);
}

// Needs at least one level, since the last one is computed as levels - 1. Depth formats are
// refused here and go through createRenderbuffer.
std::uint32_t GlSurface::createTexture(GlCore& core, Format format, std::uint32_t width, std::uint32_t height,
                                       std::uint32_t levels, bool cube)
{
    GlFormat f;
    if (!GlFormat::lookup(format, f) || isDepthFormat(format))
        return 0;
    const bool expandDxt = f.compressed && !core.s3tc();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glBindTexture(target, texture);
    const int faces = cube ? 6 : 1;
    for (int face = 0; face < faces; ++face) {
        const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face) : GL_TEXTURE_2D;
        // Each edge halves and stops at 1, so 8x2 with four levels gives 8x2, 4x1, 2x1 and 1x1.
        for (std::uint32_t level = 0; level < levels; ++level)
            allocateLevel(faceTarget, static_cast<GLint>(level), f, expandDxt,
                          static_cast<GLsizei>(std::max(width >> level, 1u)),
                          static_cast<GLsizei>(std::max(height >> level, 1u)));
    }
    // GL's default maximum level is 1000; without this, a chain that stops short of 1x1 would be
    // incomplete under mipmap filtering and could not be sampled.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle.data());
    return texture;
}

std::uint32_t GlSurface::createRenderbuffer(Format format, std::uint32_t width, std::uint32_t height)
{
    GlFormat f;
    if (!GlFormat::lookup(format, f) || f.compressed)
        return 0;
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, f.internalFormat, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    return buffer;
}

void GlSurface::attach(std::uint32_t framebufferTarget, std::uint32_t attachment) const
{
    if (image_.renderbuffer)
        glFramebufferRenderbuffer(framebufferTarget, attachment, GL_RENDERBUFFER, image_.renderbuffer);
    else
        glFramebufferTexture2D(framebufferTarget, attachment, image_.target, image_.texture,
                               static_cast<GLint>(image_.level));
}

// The copy is allocated on the first call and then kept for the life of the surface, so later
// locks see what earlier ones wrote.
SurfaceMemory& GlSurface::memory()
{
    if (!memory_)
        memory_.emplace(desc_.format, desc_.width, desc_.height);
    return *memory_;
}

// Reads only uncompressed colour textures. For a renderbuffer, a depth format or DXT it returns
// false and leaves `memory` as it was.
bool GlSurface::readInto(SurfaceMemory& memory) const
{
    GlFormat f;
    if (!image_.texture || !GlFormat::lookup(desc_.format, f) || f.compressed || isDepthFormat(desc_.format))
        return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, core_->readFramebuffer());
    attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, static_cast<GLsizei>(desc_.width), static_cast<GLsizei>(desc_.height), f.format, f.type,
                 memory.bytes().data());
    // Detached again so the core's read framebuffer does not go on referring to this texture.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    return true;
}

void GlSurface::upload()
{
    GlFormat f;
    if (!image_.texture || !memory_ || !GlFormat::lookup(desc_.format, f))
        return;
    glBindTexture(bindTarget(image_.target), image_.texture);
    const auto level = static_cast<GLint>(image_.level);
    const auto w = static_cast<GLsizei>(desc_.width);
    const auto h = static_cast<GLsizei>(desc_.height);
    const std::vector<std::uint8_t>& bytes = memory_->bytes();
    // This must follow the same choice as createTexture: with S3TC the level holds the DXT blocks
    // themselves, without it RGBA8 storage that needs decoded pixels.
    if (f.compressed && core_->s3tc()) {
        glCompressedTexSubImage2D(image_.target, level, 0, 0, w, h, f.internalFormat, static_cast<GLsizei>(bytes.size()),
                                  bytes.data());
    } else if (f.compressed) {
        const std::vector<std::uint8_t> pixels = DxtDecoder::decode(desc_.format, bytes, desc_.width, desc_.height);
        glTexSubImage2D(image_.target, level, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        glTexSubImage2D(image_.target, level, 0, 0, w, h, f.format, f.type, bytes.data());
    }
}

Result GlSurface::lockRect(LockedRect& out, const Rect* rect, std::uint32_t flags)
{
    if (!lockable_)
        return Result::InvalidCall;
    SurfaceMemory& m = memory();
    // Checked before the readback, which would otherwise overwrite pixels that the holder of the
    // first lock is still writing.
    if (m.locked())
        return Result::InvalidCall;
    // GL draws into default-pool surfaces: their pixels are only in GL.
    if (desc_.pool == Pool::Default && !(flags & lock::Discard) && !isCompressed(desc_.format))
        readInto(m);
    const Result r = m.lock(out, rect);
    // Set anew by each lock that gets this far, so a read-only or failed lock also clears what an
    // earlier one left.
    uploadOnUnlock_ = succeeded(r) && !(flags & lock::ReadOnly);
    return r;
}

Result GlSurface::unlockRect()
{
    if (!memory_ || !memory_->locked())
        return Result::InvalidCall;
    const Result r = memory_->unlock();
    // The upload covers the whole level even when a rectangle was locked, so pixels outside the
    // rectangle are sent from the copy too.
    if (uploadOnUnlock_)
        upload();
    return r;
}

} // namespace qm::gfx

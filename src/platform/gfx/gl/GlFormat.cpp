/*
 * Maps the device's surface formats to what OpenGL needs to create, fill and sample a texture of
 * that format. The data is one constant table, and lookup() searches it and copies the matching
 * row out, so the code keeps no state and makes no GL calls. Channels that a colour format lacks
 * are supplied by the swizzle at sampling time and not by converting pixels.
 */
#include "platform/gfx/gl/GlFormat.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <iterator>

namespace qm::gfx {

namespace {

// The S3TC formats come from an extension and not from core OpenGL 3.3, so the context has to
// offer it before textures of these formats can be created.
constexpr GLenum kDxt1 = 0x83F1; // COMPRESSED_RGBA_S3TC_DXT1
// DXT2 and DXT3 share this block layout, as DXT4 and DXT5 share the next one. The formats of a
// pair differ only in whether colour is premultiplied by alpha, which GL does not record.
constexpr GLenum kDxt3 = 0x83F2;
constexpr GLenum kDxt5 = 0x83F3;

// A swizzle names the sources of red, green, blue and alpha, in that order.
constexpr std::array<std::int32_t, 4> kRgba = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
// Alpha reads as one, whatever the surface stores in its unused X bits.
constexpr std::array<std::int32_t, 4> kRgb1 = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
// The one stored channel is GL's red, so a stored 0x80 samples as (0, 0, 0, about 0.5).
constexpr std::array<std::int32_t, 4> kAlphaOnly = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
constexpr std::array<std::int32_t, 4> kLuminance = {GL_RED, GL_RED, GL_RED, GL_ONE};
constexpr std::array<std::int32_t, 4> kLuminanceAlpha = {GL_RED, GL_RED, GL_RED, GL_GREEN};
constexpr std::array<std::int32_t, 4> kRed = {GL_RED, GL_ONE, GL_ONE, GL_ONE};
constexpr std::array<std::int32_t, 4> kRedGreen = {GL_RED, GL_GREEN, GL_ONE, GL_ONE};

struct Entry {
    Format format;
    // Formats may share a description: D24X4S4 and D15S1 both get 24-bit depth with 8-bit stencil.
    GlFormat gl;
};

// Memory layouts match: A8R8G8B8 is the bytes B, G, R, A; 16-bit formats are little-endian words.
const Entry kFormats[] = {
    {Format::A8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, kRgba, false}},
    {Format::X8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, kRgb1, false}},
    {Format::A8B8G8R8, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kRgba, false}},
    {Format::X8B8G8R8, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kRgb1, false}},
    {Format::R5G6B5, {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRgba, false}},
    {Format::A1R5G5B5, {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRgba, false}},
    {Format::X1R5G5B5, {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRgb1, false}},
    {Format::A4R4G4B4, {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRgba, false}},
    {Format::X4R4G4B4, {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRgb1, false}},
    {Format::A2R10G10B10, {GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, kRgba, false}},
    {Format::A2B10G10R10, {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, kRgba, false}},
    {Format::A8, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, kAlphaOnly, false}},
    {Format::L8, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, kLuminance, false}},
    {Format::A8L8, {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, kLuminanceAlpha, false}},
    {Format::L16, {GL_R16, GL_RED, GL_UNSIGNED_SHORT, kLuminance, false}},
    {Format::G16R16, {GL_RG16, GL_RG, GL_UNSIGNED_SHORT, kRedGreen, false}},
    {Format::A16B16G16R16, {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, kRgba, false}},
    {Format::R16F, {GL_R16F, GL_RED, GL_HALF_FLOAT, kRed, false}},
    {Format::G16R16F, {GL_RG16F, GL_RG, GL_HALF_FLOAT, kRedGreen, false}},
    {Format::A16B16G16R16F, {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, kRgba, false}},
    {Format::R32F, {GL_R32F, GL_RED, GL_FLOAT, kRed, false}},
    {Format::G32R32F, {GL_RG32F, GL_RG, GL_FLOAT, kRedGreen, false}},
    {Format::A32B32G32R32F, {GL_RGBA32F, GL_RGBA, GL_FLOAT, kRgba, false}},
    {Format::DXT1, {kDxt1, 0, 0, kRgba, true}},
    {Format::DXT2, {kDxt3, 0, 0, kRgba, true}},
    {Format::DXT3, {kDxt3, 0, 0, kRgba, true}},
    {Format::DXT4, {kDxt5, 0, 0, kRgba, true}},
    {Format::DXT5, {kDxt5, 0, 0, kRgba, true}},
    {Format::D16, {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, kRgba, false}},
    {Format::D16Lockable, {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, kRgba, false}},
    {Format::D24X8, {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, kRgba, false}},
    {Format::D32, {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, kRgba, false}},
    {Format::D24S8, {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kRgba, false}},
    {Format::D24X4S4, {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kRgba, false}},
    {Format::D15S1, {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kRgba, false}},
};

} // namespace

// `out` is written only on a match, so a caller must check the result before using it.
bool GlFormat::lookup(Format format, GlFormat& out)
{
    auto it = std::find_if(std::begin(kFormats), std::end(kFormats), [format](const Entry& e) { return e.format == format; });
    if (it == std::end(kFormats))
        return false;
    out = it->gl;
    return true;
}

} // namespace qm::gfx

/*
 * Draws a texture onto the bound framebuffer with one oversized triangle, passing the colour
 * channels through a 256-entry ramp. Two programs share one vertex shader: a plain one, linked in
 * the constructor, for ramps that change no 8-bit value, and a ramp one, built when first needed.
 * draw() asks showsAsIs() first, which remembers the ramp and its verdict; bindRamp() uploads that
 * remembered ramp, so it must come after. apply() does the same mapping on the CPU for pixels in
 * memory.
 */
#include "platform/gfx/gl/GlGammaPass.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <array>

#include "platform/gfx/SurfaceMemory.h"

namespace qm::gfx {

namespace {

const char* kVertex = R"(#version 330 core
void main()
{
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Pixel (x, y) shows source texel area.xy + (x, y) * area.zw.
const char* kPlain = R"(#version 330 core
uniform sampler2D s0;
uniform ivec4 area;
layout(location = 0) out vec4 color;
void main()
{
    vec4 c = texelFetch(s0, area.xy + ivec2(gl_FragCoord.xy) * area.zw, 0);
    color = vec4(floor(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5) / 255.0, c.a);
}
)";

// Each channel's 8-bit value indexes its row of the ramp (rows: red, green, blue).
const char* kRamp = R"(#version 330 core
uniform sampler2D s0;
uniform sampler2D s1;
uniform ivec4 area;
layout(location = 0) out vec4 color;
void main()
{
    vec4 c = texelFetch(s0, area.xy + ivec2(gl_FragCoord.xy) * area.zw, 0);
    ivec3 i = ivec3(floor(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5));
    color = vec4(texelFetch(s1, ivec2(i.r, 0), 0).r, texelFetch(s1, ivec2(i.g, 1), 0).r,
                 texelFetch(s1, ivec2(i.b, 2), 0).r, c.a);
}
)";

// A failed vertex shader (0) skips the rest and leaves `error` as it was, so the constructor keeps
// the first message. The pixel shader is needed only for the link and goes either way, since GL
// ignores deleting 0; the vertex shader stays, as both programs link it.
bool build(GlProgram& program, std::uint32_t vertex, const char* pixelSource, std::string& error)
{
    const std::uint32_t pixel = vertex ? GlProgram::compile(true, pixelSource, error) : 0;
    const bool linked = pixel && program.link(vertex, pixel, error);
    GlProgram::destroyShader(pixel);
    return linked;
}

// A ramp entry as an 8-bit channel: the nearest of the 256 levels of 0..65535.
int level(std::uint16_t entry)
{
    // 65535 is 255 * 257, so level n sits at n * 257 and adding 128 rounds to the nearest: 128
    // gives 0, 129 gives 1, 65535 gives 255.
    return (entry + 128) / 257;
}

} // namespace

// The ramp's program waits for a ramp that changes a value.
GlGammaPass::GlGammaPass()
{
    vertex_ = GlProgram::compile(false, kVertex, error_);
    linked_ = build(plain_, vertex_, kPlain, error_);
    glGenTextures(1, &rampTexture_);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    // The texture has one level; with GL's default maximum level and mipmapping filter it would
    // count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // One row of 256 entries per channel, filled later by bindRamp().
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, 256, 3, 0, GL_RED, GL_UNSIGNED_SHORT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Needs the context current, for the programs destroyed with the members too.
GlGammaPass::~GlGammaPass()
{
    GlProgram::destroyShader(vertex_);
    glDeleteTextures(1, &rampTexture_);
}

void GlGammaPass::apply(const GammaRamp& ramp, bool opaque, SurfaceMemory& memory)
{
    const std::uint32_t alpha = opaque ? 0xFF000000u : 0u;
    memory.mapPixels32([&ramp, alpha](std::uint32_t v) {
        const auto channel = [v](int shift, const std::array<std::uint16_t, 256>& row) {
            // The shift binds tighter than the mask: for 0x00FF8000, shift 8 picks entry 0x80 of
            // the green row, and the result goes back to the same bits.
            return static_cast<std::uint32_t>(level(row[v >> shift & 0xFF])) << shift;
        };
        return (v & 0xFF000000u) | alpha | channel(16, ramp.red) | channel(8, ramp.green) | channel(0, ramp.blue);
    });
}

bool GlGammaPass::ready(std::string& error) const
{
    // Also copied on success, replacing what the caller's string held.
    error = error_;
    return linked_;
}

GlProgram* GlGammaPass::rampProgram()
{
    if (!rampTried_) {
        // Set before the attempt, so a failed build is not repeated every frame.
        rampTried_ = true;
        auto program = std::make_unique<GlProgram>();
        std::string error;
        if (build(*program, vertex_, kRamp, error))
            ramp_ = std::move(program);
    }
    return ramp_.get();
}

bool GlGammaPass::showsAsIs(const GammaRamp& ramp)
{
    if (asked_ && asked_->red == ramp.red && asked_->green == ramp.green && asked_->blue == ramp.blue)
        return asIs_;
    asked_ = std::make_unique<GammaRamp>(ramp);
    // The texture still holds the previous ramp, so the next bindRamp() must upload.
    rampLoaded_ = false;
    asIs_ = true;
    // The test is made on 8-bit levels and stops at the first that moves: entry 1 may be anything
    // from 129 to 385 and still count as unchanged.
    for (int i = 0; i < 256 && asIs_; ++i)
        asIs_ = level(ramp.red[i]) == i && level(ramp.green[i]) == i && level(ramp.blue[i]) == i;
    return asIs_;
}

void GlGammaPass::bindRamp()
{
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    // A bound sampler object would override the texture's own parameters.
    glBindSampler(1, 0);
    if (!rampLoaded_) {
        std::array<std::uint16_t, 256 * 3> rows;
        std::copy(asked_->red.begin(), asked_->red.end(), rows.begin());
        std::copy(asked_->green.begin(), asked_->green.end(), rows.begin() + 256);
        std::copy(asked_->blue.begin(), asked_->blue.end(), rows.begin() + 512);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 3, GL_RED, GL_UNSIGNED_SHORT, rows.data());
        // Later uploads find an alignment of 1; the value from before this method is not read
        // back.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        rampLoaded_ = true;
    }
    glActiveTexture(GL_TEXTURE0);
}

void GlGammaPass::draw(const GammaRamp& ramp, std::uint32_t source, const Rect& area, bool flip)
{
    // A ramp without its program leaves the frame as it is rather than showing nothing.
    GlProgram* program = showsAsIs(ramp) ? nullptr : rampProgram();
    if (program)
        bindRamp();
    else
        program = &plain_;
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, source);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    program->use();
    const std::int32_t width = area.right - area.left;
    const std::int32_t height = area.bottom - area.top;
    // With flip, an area from row 10 up to 110 starts at 109 and steps by -1, so framebuffer row 0
    // shows row 109 and row 99 shows row 10.
    glUniform4i(program->location("area"), area.left, flip ? area.bottom - 1 : area.top, 1, flip ? -1 : 1);
    // The vertex shader writes no clip distances, so planes left enabled by
    // GlPipelineState::applyAll() would clip by undefined values.
    for (int i = 0; i < 6; ++i)
        glDisable(GL_CLIP_DISTANCE0 + i);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A point or line fill mode left from the scene would draw only the triangle's corners or
    // edges.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, width, height);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

} // namespace qm::gfx

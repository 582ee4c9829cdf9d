#include "platform/gfx/gl/GlGammaPass.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <array>

namespace qm::gfx {

namespace {

const char* kVertex = R"(#version 330 core
void main()
{
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// A pixel centre maps to area.xy + centre * area.zw in source texels.
const char* kPlain = R"(#version 330 core
uniform sampler2D s0;
uniform vec4 area;
layout(location = 0) out vec4 color;
void main()
{
    vec4 c = texelFetch(s0, ivec2(floor(area.xy + gl_FragCoord.xy * area.zw)), 0);
    color = vec4(floor(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5) / 255.0, c.a);
}
)";

// Each channel's 8-bit value indexes its row of the ramp (rows: red, green, blue).
const char* kNearest = R"(#version 330 core
uniform sampler2D s0;
uniform sampler2D s1;
uniform vec4 area;
layout(location = 0) out vec4 color;
void main()
{
    vec4 c = texelFetch(s0, ivec2(floor(area.xy + gl_FragCoord.xy * area.zw)), 0);
    ivec3 i = ivec3(floor(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5));
    color = vec4(texelFetch(s1, ivec2(i.r, 0), 0).r, texelFetch(s1, ivec2(i.g, 1), 0).r,
                 texelFetch(s1, ivec2(i.b, 2), 0).r, c.a);
}
)";

// Each of the four nearest texels goes through the ramp to an 8-bit value, as a frame the
// display shows, before they are blended.
const char* kLinear = R"(#version 330 core
uniform sampler2D s0;
uniform sampler2D s1;
uniform vec4 area;
layout(location = 0) out vec4 color;
vec4 shown(ivec2 at)
{
    vec4 c = texelFetch(s0, clamp(at, ivec2(0), textureSize(s0, 0) - 1), 0);
    ivec3 i = ivec3(floor(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5));
    vec4 g = vec4(texelFetch(s1, ivec2(i.r, 0), 0).r, texelFetch(s1, ivec2(i.g, 1), 0).r,
                  texelFetch(s1, ivec2(i.b, 2), 0).r, c.a);
    return floor(clamp(g, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
}
void main()
{
    vec2 at = area.xy + gl_FragCoord.xy * area.zw - 0.5;
    vec2 f = fract(at);
    ivec2 i = ivec2(floor(at));
    vec4 top = mix(shown(i), shown(i + ivec2(1, 0)), f.x);
    vec4 bottom = mix(shown(i + ivec2(0, 1)), shown(i + ivec2(1, 1)), f.x);
    color = mix(top, bottom, f.y);
}
)";

bool build(GlProgram& program, std::uint32_t vertex, const char* pixelSource, std::string& error)
{
    const std::uint32_t pixel = vertex ? GlProgram::compile(true, pixelSource, error) : 0;
    const bool linked = pixel && program.link(vertex, pixel, error);
    GlProgram::destroyShader(pixel);
    return linked;
}

GlProgram* buildOnce(std::unique_ptr<GlProgram>& program, bool& tried, std::uint32_t vertex, const char* pixelSource)
{
    if (!tried) {
        tried = true;
        auto built = std::make_unique<GlProgram>();
        std::string error;
        if (build(*built, vertex, pixelSource, error))
            program = std::move(built);
    }
    return program.get();
}

// A ramp entry as an 8-bit channel: the nearest of the 256 levels of 0..65535.
int level(std::uint16_t entry)
{
    return (entry + 128) / 257;
}

} // namespace

// Only the program of a frame the ramp leaves as it is is built here: the ramp programs wait
// for a ramp that changes a value or a stretched frame.
GlGammaPass::GlGammaPass()
{
    vertex_ = GlProgram::compile(false, kVertex, error_);
    linked_ = build(plain_, vertex_, kPlain, error_);
    glGenTextures(1, &rampTexture_);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, 256, 3, 0, GL_RED, GL_UNSIGNED_SHORT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
}

GlGammaPass::~GlGammaPass()
{
    GlProgram::destroyShader(vertex_);
    glDeleteTextures(1, &rampTexture_);
}

bool GlGammaPass::ready(std::string& error) const
{
    error = error_;
    return linked_;
}

GlProgram* GlGammaPass::rampProgram(bool sameSize)
{
    return sameSize ? buildOnce(nearest_, nearestTried_, vertex_, kNearest)
                    : buildOnce(linear_, linearTried_, vertex_, kLinear);
}

bool GlGammaPass::showsAsIs(const GammaRamp& ramp)
{
    if (ramp_ && ramp_->red == ramp.red && ramp_->green == ramp.green && ramp_->blue == ramp.blue)
        return asIs_;
    ramp_ = std::make_unique<GammaRamp>(ramp);
    rampLoaded_ = false;
    asIs_ = true;
    for (int i = 0; i < 256 && asIs_; ++i)
        asIs_ = level(ramp.red[i]) == i && level(ramp.green[i]) == i && level(ramp.blue[i]) == i;
    return asIs_;
}

void GlGammaPass::bindRamp()
{
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    glBindSampler(1, 0);
    if (!rampLoaded_) {
        std::array<std::uint16_t, 256 * 3> rows;
        std::copy(ramp_->red.begin(), ramp_->red.end(), rows.begin());
        std::copy(ramp_->green.begin(), ramp_->green.end(), rows.begin() + 256);
        std::copy(ramp_->blue.begin(), ramp_->blue.end(), rows.begin() + 512);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 3, GL_RED, GL_UNSIGNED_SHORT, rows.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        rampLoaded_ = true;
    }
    glActiveTexture(GL_TEXTURE0);
}

void GlGammaPass::draw(const GammaRamp& ramp, std::uint32_t source, const Rect& area, bool flip, std::uint32_t width,
                       std::uint32_t height)
{
    const float sw = static_cast<float>(area.right - area.left);
    const float sh = static_cast<float>(area.bottom - area.top);
    const bool sameSize = sw == static_cast<float>(width) && sh == static_cast<float>(height);
    // A stretched frame is filtered; without its program it is shown texel by texel.
    GlProgram* program = showsAsIs(ramp) && sameSize ? nullptr : rampProgram(sameSize);
    if (!program && !sameSize)
        program = rampProgram(true);
    if (program)
        bindRamp();
    else
        program = &plain_;
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, source);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    program->use();
    glUniform4f(program->location("area"), static_cast<float>(area.left),
                static_cast<float>(flip ? area.bottom : area.top), sw / static_cast<float>(width),
                (flip ? -sh : sh) / static_cast<float>(height));
    for (int i = 0; i < 6; ++i)
        glDisable(GL_CLIP_DISTANCE0 + i);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

} // namespace qm::gfx

#include "platform/gfx/gl/GlGammaPass.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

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

// Each channel's 8-bit value indexes its row of the ramp (rows: red, green, blue).
const char* kPixel = R"(#version 330 core
uniform sampler2D s0;
uniform sampler2D s1;
layout(location = 0) out vec4 color;
void main()
{
    vec4 c = texelFetch(s0, ivec2(gl_FragCoord.xy), 0);
    ivec3 i = ivec3(floor(clamp(c.rgb, 0.0, 1.0) * 255.0 + 0.5));
    color = vec4(texelFetch(s1, ivec2(i.r, 0), 0).r, texelFetch(s1, ivec2(i.g, 1), 0).r,
                 texelFetch(s1, ivec2(i.b, 2), 0).r, c.a);
}
)";

} // namespace

GlGammaPass::GlGammaPass()
{
    const std::uint32_t vertex = GlProgram::compile(false, kVertex, error_);
    const std::uint32_t pixel = vertex ? GlProgram::compile(true, kPixel, error_) : 0;
    linked_ = vertex && pixel && program_.link(vertex, pixel, error_);
    GlProgram::destroyShader(vertex);
    GlProgram::destroyShader(pixel);
    glGenTextures(1, &rampTexture_);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, 256, 3, 0, GL_RED, GL_UNSIGNED_SHORT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
}

GlGammaPass::~GlGammaPass()
{
    glDeleteTextures(1, &rampTexture_);
}

bool GlGammaPass::ready(std::string& error) const
{
    error = error_;
    return linked_;
}

void GlGammaPass::draw(const GammaRamp& ramp, std::uint32_t source, std::uint32_t width, std::uint32_t height)
{
    std::array<std::uint16_t, 256 * 3> rows;
    std::copy(ramp.red.begin(), ramp.red.end(), rows.begin());
    std::copy(ramp.green.begin(), ramp.green.end(), rows.begin() + 256);
    std::copy(ramp.blue.begin(), ramp.blue.end(), rows.begin() + 512);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 3, GL_RED, GL_UNSIGNED_SHORT, rows.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindSampler(1, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, source);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    program_.use();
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

/*
 * Translates the device's numeric render and sampler states into GL calls. GL sets many of them
 * jointly, so states are handled in groups: a change to one makes applyRenderState() read the
 * whole group again from the DeviceState and reapply it. applyAll() does this for every group and
 * sampler, while openWrites() overrides a few of them until restoreWrites() brings them back. The
 * depth bias also depends on the bound depth buffer, so depthBufferChanged() has to run once a
 * different one is attached to the draw framebuffer.
 */
#include "platform/gfx/gl/GlPipelineState.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <bit>

namespace qm::gfx {

namespace {

// EXT_texture_filter_anisotropic, which every current driver (llvmpipe too) offers.
constexpr GLenum kMaxAnisotropy = 0x84FE;

// The result of the read is not checked; a read that writes nothing gives 0.
std::uint32_t rs(const DeviceState& s, RenderState state)
{
    std::uint32_t v = 0;
    s.getRenderState(state, v);
    return v;
}

// Samplers are numbered by slot here, without gaps, while DeviceState takes a stage, so each read
// converts.
std::uint32_t ss(const DeviceState& s, std::uint32_t slot, SamplerState state)
{
    std::uint32_t v = 0;
    s.getSamplerState(DeviceState::samplerStage(slot), state, v);
    return v;
}

void enable(GLenum cap, bool on)
{
    on ? glEnable(cap) : glDisable(cap);
}

// The device's value is the index. Entry 0 is filler, and 12 and 13 repeat source alpha and its
// inverse for the "both" factors, whose destination blend() works out. Values past the table give
// GL_ONE.
GLenum blendFactor(std::uint32_t b)
{
    constexpr GLenum kFactors[] = {GL_ZERO, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                   GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR};
    return b < std::size(kFactors) ? kFactors[b] : GL_ONE;
}

// Value 0 and values past the table add, which is also what 1 means.
GLenum blendEquation(std::uint32_t op)
{
    constexpr GLenum kOps[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return op < std::size(kOps) ? kOps[op] : GL_FUNC_ADD;
}

// Value 0 and values past the table pass every test, so an unset function hides nothing.
GLenum compare(std::uint32_t c)
{
    constexpr GLenum kFuncs[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return c < std::size(kFuncs) ? kFuncs[c] : GL_ALWAYS;
}

// Values 4 and 5 stop at the ends of the stencil range, 7 and 8 wrap around. Value 0 and values
// past the table keep the stencil.
GLenum stencilOp(std::uint32_t op)
{
    constexpr GLenum kOps[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < std::size(kOps) ? kOps[op] : GL_KEEP;
}

// Example for mode 5: at -0.25 both variants read 0.25, but at 1.25 mirror-clamp stays at the edge
// while mirrored repeat turns back to 0.75. Value 0 and unknown modes repeat.
GLint address(std::uint32_t a, bool mirrorClamp)
{
    // Mirror once is mirror-clamp where the context has it; mirrored repeat agrees with it
    // over -1..1 where it does not (an unknown mode would be refused).
    const GLint mirrorOnce = mirrorClamp ? GL_MIRROR_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT;
    const GLint kModes[] = {GL_REPEAT, GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, mirrorOnce};
    return a < std::size(kModes) ? kModes[a] : GL_REPEAT;
}

// GL folds the minification and mip filters into one enumerant. Values from Linear upwards,
// anisotropic among them, count as linear within a level; a mip filter other than None or Point
// blends two levels.
GLint minFilter(std::uint32_t min, std::uint32_t mip)
{
    const bool linear = min >= static_cast<std::uint32_t>(TextureFilter::Linear);
    if (mip == static_cast<std::uint32_t>(TextureFilter::None))
        return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == static_cast<std::uint32_t>(TextureFilter::Point))
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

} // namespace

// Sampler i stays on texture unit i. The objects hold GL's defaults until applyAll() or
// applySamplerState() fills them.
GlPipelineState::GlPipelineState()
{
    glGenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    for (std::uint32_t i = 0; i < samplers_.size(); ++i)
        glBindSampler(i, samplers_[i]);
}

// The objects keep their parameters while unbound, so binding is enough, for example after
// GlGammaPass::draw() has cleared units 0 and 1.
void GlPipelineState::bindSamplers()
{
    for (std::uint32_t i = 0; i < samplers_.size(); ++i)
        glBindSampler(i, samplers_[i]);
}

GlPipelineState::~GlPipelineState()
{
    glDeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
}

void GlPipelineState::blend(const DeviceState& s)
{
    enable(GL_BLEND, rs(s, RenderState::AlphaBlendEnable) != 0);
    // With separate alpha off, alpha takes the colour's factors and equation, since the GL calls
    // below always set both.
    const bool separate = rs(s, RenderState::SeparateAlphaBlendEnable) != 0;
    const std::uint32_t src = rs(s, RenderState::SrcBlend);
    const std::uint32_t dst = rs(s, RenderState::DestBlend);
    const std::uint32_t srcA = separate ? rs(s, RenderState::SrcBlendAlpha) : src;
    const std::uint32_t dstA = separate ? rs(s, RenderState::DestBlendAlpha) : dst;
    // "Both" factors set the destination from the source.
    const bool both = src == static_cast<std::uint32_t>(Blend::BothSrcAlpha)
        || src == static_cast<std::uint32_t>(Blend::BothInvSrcAlpha);
    // The numbers index blendFactor()'s table: 6 is one minus source alpha, 5 is source alpha.
    // BothSrcAlpha thus gives source * a + destination * (1 - a), whatever DestBlend says.
    const GLenum dstFactor = both ? blendFactor(src == static_cast<std::uint32_t>(Blend::BothSrcAlpha) ? 6 : 5) : blendFactor(dst);
    glBlendFuncSeparate(blendFactor(src), dstFactor, blendFactor(srcA), both ? dstFactor : blendFactor(dstA));
    glBlendEquationSeparate(blendEquation(rs(s, RenderState::BlendOp)),
                            blendEquation(separate ? rs(s, RenderState::BlendOpAlpha) : rs(s, RenderState::BlendOp)));
    const std::uint32_t f = rs(s, RenderState::BlendFactor);
    // The factor is packed as alpha, red, green, blue from the top byte down, while GL takes alpha
    // last: 0x80FF0000 becomes (1, 0, 0, about 0.5).
    glBlendColor((f >> 16 & 0xFF) / 255.0f, (f >> 8 & 0xFF) / 255.0f, (f & 0xFF) / 255.0f, (f >> 24) / 255.0f);
}

void GlPipelineState::depth(const DeviceState& s)
{
    enable(GL_DEPTH_TEST, rs(s, RenderState::ZEnable) != 0);
    // GL writes depth only while the depth test is enabled, so this mask has no effect with
    // ZEnable at 0.
    glDepthMask(rs(s, RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    glDepthFunc(compare(rs(s, RenderState::ZFunc)));
    // The state holds the bits of a float: 0x3F800000 means 1.0, where a plain conversion would
    // give about a billion.
    const float slope = std::bit_cast<float>(rs(s, RenderState::SlopeScaleDepthBias));
    const float bias = std::bit_cast<float>(rs(s, RenderState::DepthBias));
    enable(GL_POLYGON_OFFSET_FILL, slope != 0.0f || bias != 0.0f);
    // The device's bias is in depth units; GL's in steps of the depth buffer.
    glPolygonOffset(slope, bias * depthSteps_);
}

// Fixed-point buffers of n bits have 2^n - 1 steps: with 16 bits, a bias of 0.0001 becomes about
// 6.55 GL units. The shift is done in 64 bits so that 32-bit depth does not overflow.
void GlPipelineState::depthBufferChanged(const DeviceState& s)
{
    GLint bits = 0;
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // With no depth buffer there is nothing to measure, and asking for its size would raise a GL
    // error; the last scale stays.
    if (type == GL_NONE)
        return;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    // From here `type` holds the component type, no longer the attachment's object type.
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &type);
    // A float buffer's step depends on the depth itself: the one of depths from 0.5 to 1.
    if (type == GL_FLOAT)
        depthSteps_ = 8388608.0f;
    else if (bits > 0 && bits <= 32)
        depthSteps_ = static_cast<float>((std::uint64_t{1} << bits) - 1);
    // The offset now in GL was scaled for the previous buffer, so it is set again.
    depth(s);
}

void GlPipelineState::stencil(const DeviceState& s)
{
    enable(GL_STENCIL_TEST, rs(s, RenderState::StencilEnable) != 0);
    const auto ref = static_cast<GLint>(rs(s, RenderState::StencilRef));
    const GLuint mask = rs(s, RenderState::StencilMask);
    const bool twoSided = rs(s, RenderState::TwoSidedStencilMode) != 0;
    // Front faces of GL are the clockwise faces of the device (see cull()).
    glStencilFuncSeparate(GL_FRONT, compare(rs(s, RenderState::StencilFunc)), ref, mask);
    glStencilOpSeparate(GL_FRONT, stencilOp(rs(s, RenderState::StencilFail)), stencilOp(rs(s, RenderState::StencilZFail)),
                        stencilOp(rs(s, RenderState::StencilPass)));
    // GL keeps separate settings for the two faces. With two-sided mode off, back faces must
    // repeat the front ones, or they would keep an earlier two-sided setup. Reference and mask are
    // shared in both modes.
    const RenderState func = twoSided ? RenderState::CcwStencilFunc : RenderState::StencilFunc;
    glStencilFuncSeparate(GL_BACK, compare(rs(s, func)), ref, mask);
    glStencilOpSeparate(GL_BACK, stencilOp(rs(s, twoSided ? RenderState::CcwStencilFail : RenderState::StencilFail)),
                        stencilOp(rs(s, twoSided ? RenderState::CcwStencilZFail : RenderState::StencilZFail)),
                        stencilOp(rs(s, twoSided ? RenderState::CcwStencilPass : RenderState::StencilPass)));
    glStencilMask(rs(s, RenderState::StencilWriteMask));
}

void GlPipelineState::cull(const DeviceState& s)
{
    // Drawing keeps the device's row order (y flipped in clip space), so the device's
    // clockwise triangles are GL's counter-clockwise ones.
    const auto mode = static_cast<Cull>(rs(s, RenderState::CullMode));
    enable(GL_CULL_FACE, mode != Cull::None);
    glFrontFace(GL_CCW);
    // For Cull::None the face chosen here does not matter, as culling is off.
    glCullFace(mode == Cull::Cw ? GL_FRONT : GL_BACK);
}

void GlPipelineState::colorMask(const DeviceState& s)
{
    const std::uint32_t m = rs(s, RenderState::ColorWriteEnable);
    // Bits 0 to 3 open red, green, blue and alpha: 7 writes colour and leaves alpha alone.
    glColorMask(m & 1 ? GL_TRUE : GL_FALSE, m & 2 ? GL_TRUE : GL_FALSE, m & 4 ? GL_TRUE : GL_FALSE, m & 8 ? GL_TRUE : GL_FALSE);
}

// The state only selects the group; its value is read from `s`, which must therefore already hold
// the new one.
void GlPipelineState::applyRenderState(RenderState state, const DeviceState& s)
{
    switch (state) {
    case RenderState::ZEnable: case RenderState::ZWriteEnable: case RenderState::ZFunc:
    case RenderState::SlopeScaleDepthBias: case RenderState::DepthBias:
        depth(s);
        break;
    case RenderState::AlphaBlendEnable: case RenderState::SrcBlend: case RenderState::DestBlend:
    case RenderState::BlendOp: case RenderState::SeparateAlphaBlendEnable: case RenderState::SrcBlendAlpha:
    case RenderState::DestBlendAlpha: case RenderState::BlendOpAlpha: case RenderState::BlendFactor:
        blend(s);
        break;
    case RenderState::StencilEnable: case RenderState::StencilFail: case RenderState::StencilZFail:
    case RenderState::StencilPass: case RenderState::StencilFunc: case RenderState::StencilRef:
    case RenderState::StencilMask: case RenderState::StencilWriteMask: case RenderState::TwoSidedStencilMode:
    case RenderState::CcwStencilFail: case RenderState::CcwStencilZFail: case RenderState::CcwStencilPass:
    case RenderState::CcwStencilFunc:
        stencil(s);
        break;
    case RenderState::CullMode:
        cull(s);
        break;
    case RenderState::ColorWriteEnable:
        colorMask(s);
        break;
    case RenderState::FillMode:
        // 1 draws points, 2 lines, other values filled triangles.
        glPolygonMode(GL_FRONT_AND_BACK, rs(s, state) == 1 ? GL_POINT : rs(s, state) == 2 ? GL_LINE : GL_FILL);
        break;
    case RenderState::ScissorTestEnable:
        enable(GL_SCISSOR_TEST, rs(s, state) != 0);
        break;
    default:
        break; // applied per draw (alpha test, texture factor) or not carried into GL yet
    }
}

void GlPipelineState::applySamplerState(std::uint32_t sampler, const DeviceState& s) // a slot
{
    // Slots past the sampler objects are ignored.
    if (sampler >= samplers_.size())
        return;
    const GLuint id = samplers_[sampler];
    glSamplerParameteri(id, GL_TEXTURE_WRAP_S, address(ss(s, sampler, SamplerState::AddressU), mirrorClamp_));
    glSamplerParameteri(id, GL_TEXTURE_WRAP_T, address(ss(s, sampler, SamplerState::AddressV), mirrorClamp_));
    glSamplerParameteri(id, GL_TEXTURE_WRAP_R, address(ss(s, sampler, SamplerState::AddressW), mirrorClamp_));
    const std::uint32_t mag = ss(s, sampler, SamplerState::MagFilter);
    // Magnification has no mip levels, so anisotropic filtering here means plain linear.
    glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, mag >= static_cast<std::uint32_t>(TextureFilter::Linear) ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER,
                        minFilter(ss(s, sampler, SamplerState::MinFilter), ss(s, sampler, SamplerState::MipFilter)));
    // Anisotropy applies where the minification filter asks for it.
    const bool anisotropic = ss(s, sampler, SamplerState::MinFilter) == static_cast<std::uint32_t>(TextureFilter::Anisotropic);
    // GL refuses an anisotropy below 1, so 0 becomes 1; 64 is cut to 16. Other filters set 1,
    // which removes a value left from before.
    const float anisotropy = anisotropic ? static_cast<float>(std::clamp(ss(s, sampler, SamplerState::MaxAnisotropy), 1u, 16u)) : 1.0f;
    glSamplerParameterf(id, kMaxAnisotropy, anisotropy);
    glSamplerParameterf(id, GL_TEXTURE_LOD_BIAS, std::bit_cast<float>(ss(s, sampler, SamplerState::MipMapLodBias)));
    // The device's limit names the most detailed level allowed, which is GL's minimum level of
    // detail: 2 keeps sampling away from levels 0 and 1.
    glSamplerParameterf(id, GL_TEXTURE_MIN_LOD, static_cast<float>(ss(s, sampler, SamplerState::MaxMipLevel)));
    const std::uint32_t c = ss(s, sampler, SamplerState::BorderColor);
    // Reordered from packed alpha, red, green, blue to GL's red, green, blue, alpha.
    const float border[4] = {(c >> 16 & 0xFF) / 255.0f, (c >> 8 & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
    glSamplerParameterfv(id, GL_TEXTURE_BORDER_COLOR, border);
}

// Sets the samplers' parameters but does not bind them; after a pass that unbound them,
// bindSamplers() is needed too.
void GlPipelineState::applyAll(const DeviceState& s)
{
    depth(s);
    blend(s);
    stencil(s);
    cull(s);
    colorMask(s);
    applyRenderState(RenderState::FillMode, s);
    applyRenderState(RenderState::ScissorTestEnable, s);
    // Every vertex stage measures all six planes, a disabled one as inside (see
    // ShaderTranslator::vertexEpilogue): switching GL's clip distances between draws is not
    // reliably picked up by every driver.
    for (std::uint32_t i = 0; i < DeviceState::kClipPlanes; ++i)
        glEnable(GL_CLIP_DISTANCE0 + i);
    for (std::uint32_t i = 0; i < samplers_.size(); ++i)
        applySamplerState(i, s);
}

// GL's clears obey the write masks and the scissor test, so a mask left by the scene would keep
// parts of a buffer uncleared. The scissor test is switched on, not off, so the current scissor
// rectangle bounds the clear; setting that rectangle is up to the caller.
void GlPipelineState::openWrites()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    glEnable(GL_SCISSOR_TEST);
}

// The values come from the DeviceState, not from GL. The depth and stencil masks belong to larger
// groups, so those groups are reapplied whole.
void GlPipelineState::restoreWrites(const DeviceState& s)
{
    colorMask(s);
    depth(s);
    stencil(s);
    applyRenderState(RenderState::ScissorTestEnable, s);
}

} // namespace qm::gfx

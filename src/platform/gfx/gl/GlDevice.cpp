/*
 * Carries a Direct3D style device over to OpenGL. Setters record the request in state_ or in bound
 * references; render and sampler states also reach pipeline_ at once, while constants, transforms
 * and lights wait for prepareDraw. Drawing goes to the core's draw framebuffer with targets_
 * attached, and present sends the back buffer through the gamma pass to the window. Passes that
 * borrow that framebuffer must put attachments and state back afterwards. Draws need an open
 * scene, present and reset a closed one.
 */
#include "platform/gfx/gl/GlDevice.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/CallRules.h"
#include "platform/gfx/gl/FixedFunctionKey.h"
#include "platform/gfx/gl/FixedFunctionProgram.h"
#include "platform/gfx/gl/GlDrawUniforms.h"
#include "platform/gfx/gl/GlFormat.h"
#include "platform/gfx/gl/GlCubeTexture.h"
#include "platform/gfx/gl/GlTexture.h"
#include "platform/gfx/gl/GlVertexInput.h"

namespace qm::gfx {

namespace {

GLenum primitiveMode(PrimitiveType type)
{
    switch (type) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    // Reached only by a value outside the enumeration.
    return GL_TRIANGLES;
}

} // namespace

GlDevice::GlDevice(std::shared_ptr<GlCore> core, const Caps& caps, std::uint32_t behaviorFlags,
                   const PresentParameters& params)
    : core_(std::move(core)), caps_(caps), params_(params),
      softwareVertexProcessing_((behaviorFlags & createflag::SoftwareVertexProcessing) != 0)
{
    pipeline_.setMirrorClamp(core_->mirrorClamp());
    gamma_ = std::make_unique<GlGammaPass>();
    applySwapInterval();
    // The swap chain comes before resetState, whose setViewport reads the size of targets_[0].
    makeSwapChain();
    resetState();
    // The fixed-function variant of a new device's state: the stages are known to compile.
    const FixedFunctionKey initial = FixedFunctionKey::of(state_, {}, {}, true);
    fixedReady_ = fixed_.vertex(initial.vertex, fixedError_).shader != 0;
    // The pixel variant is compiled even when the vertex one failed; fixedReady_ stays true only
    // if both have a shader.
    fixedReady_ = fixed_.pixel(initial.pixel, fixedError_).shader != 0 && fixedReady_;
    std::string gammaError;
    // An earlier fixed-function message is kept in preference to the gamma pass's.
    if (!gamma_->ready(gammaError) && fixedError_.empty())
        fixedError_ = gammaError;
}

GlDevice::~GlDevice() = default;

bool GlDevice::ready(std::string& error) const
{
    // Starts from the message of construction; the gamma pass is asked only when the
    // fixed-function stages are ready, and may then write its own. The back buffer must also have
    // got its image.
    error = fixedError_;
    return fixedReady_ && gamma_->ready(error) && backBuffer_ && backBuffer_->hasImage();
}

void GlDevice::makeSwapChain()
{
    // A side of 0 becomes 1 and an unknown format X8R8G8B8. The values are stored in params_, from
    // which reset hands them back to the caller.
    params_.backBufferWidth = std::max(params_.backBufferWidth, 1u);
    params_.backBufferHeight = std::max(params_.backBufferHeight, 1u);
    if (params_.backBufferFormat == Format::Unknown)
        params_.backBufferFormat = Format::X8R8G8B8;
    SurfaceDesc d;
    d.format = params_.backBufferFormat;
    d.usage = usage::RenderTarget;
    d.width = params_.backBufferWidth;
    d.height = params_.backBufferHeight;
    const GlImage image{GlSurface::createTexture(*core_, d.format, d.width, d.height, 1, false), GL_TEXTURE_2D, 0, 0};
    const bool lockable = (params_.flags & 1) != 0; // lockable back buffer
    // The swap chain's surfaces are not passed through countInPool as those of createSurface are,
    // since reset is refused while default-pool objects are counted.
    backBuffer_ = makeRef<GlSurface>(core_, d, image, lockable, true);
    // The kept frames have the size and format of the old back buffer, so they are dropped and
    // made again when next needed.
    presented_.reset();
    front_.reset();
    frontPending_ = false;
    autoDepth_.reset();
    if (params_.enableAutoDepthStencil) {
        // The description is reused for the depth surface: only format and usage change, so its
        // size matches the back buffer.
        d.format = params_.autoDepthStencilFormat;
        d.usage = usage::DepthStencil;
        const GlImage depth{0, 0, 0, GlSurface::createRenderbuffer(d.format, d.width, d.height)};
        autoDepth_ = makeRef<GlSurface>(core_, d, depth, false, true);
    }
    // A new swap chain puts the back buffer in slot 0 and empties the other slots, whatever the
    // caller had bound.
    targets_ = {backBuffer_, nullptr, nullptr, nullptr};
    depthStencil_ = autoDepth_;
    bindTargets();
}

// Presents wait for the display's refresh unless the interval is immediate.
void GlDevice::applySwapInterval()
{
    core_->context().setSwapInterval(params_.presentationInterval == interval::Immediate ? 0 : 1);
}

Viewport GlDevice::fullViewport() const
{
    // Follows render target 0, so a 256 by 256 target gives 256 by 256 even when the back buffer
    // is larger. The back buffer stands in while slot 0 is empty.
    const SurfaceDesc d = targets_[0] ? targets_[0]->desc() : backBuffer_->desc();
    return Viewport{0, 0, d.width, d.height, 0.0f, 1.0f};
}

void GlDevice::resetState()
{
    // Needs makeSwapChain to have run. The defaults go into state_ first, then applyAll and
    // setViewport carry them to GL, so the record and the context agree before the bindings are
    // cleared.
    state_.resetToDefaults(params_.enableAutoDepthStencil, fullViewport());
    pipeline_.applyAll(state_);
    setViewport(state_.viewport);
    textureRefs_.fill(nullptr);
    textures_.fill(nullptr);
    streams_.fill(Stream{});
    indices_ = nullptr;
    declaration_ = nullptr;
    vertexShader_ = nullptr;
    pixelShader_ = nullptr;
}

void GlDevice::bindTargets()
{
    // Makes the draw framebuffer match targets_ and depthStencil_. It is called after either
    // changes and after a pass that attached something else.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, core_->drawFramebuffer());
    GLenum buffers[kTargets] = {};
    for (std::uint32_t i = 0; i < kTargets; ++i) {
        if (targets_[i])
            targets_[i]->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i);
        else
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        // An empty slot gets GL_NONE, so output i of the pixel stage still goes to attachment i:
        // targets in slots 0 and 2 give attachment 0, none, attachment 2, none.
        buffers[i] = targets_[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glDrawBuffers(kTargets, buffers);
    // Both halves are cleared first; otherwise a depth-only surface would leave the previous
    // surface's stencil attached.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (depthStencil_) {
        // These formats carry stencil bits and attach to the combined point; the others attach as
        // depth alone.
        const bool stencil = depthStencil_->desc().format == Format::D24S8 || depthStencil_->desc().format == Format::D24X4S4
            || depthStencil_->desc().format == Format::D15S1;
        depthStencil_->attach(GL_DRAW_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
        pipeline_.depthBufferChanged(state_);
    }
}

Result GlDevice::backBufferFits(const PresentParameters& params)
{
    // The size rule comes first, and its failure is returned as it is; the memory rule runs only
    // for a size that passed.
    const Result r = CallRules::backBufferSize(params.backBufferWidth, params.backBufferHeight);
    return failed(r) ? r : CallRules::backBufferMemory(params.backBufferWidth, params.backBufferHeight, kVideoMemory);
}

Result GlDevice::testCooperativeLevel()
{
    // notReset_ is set by a failed reset and cleared by a successful one.
    return notReset_ ? Result::DeviceNotReset : Result::Ok;
}

Result GlDevice::reset(PresentParameters& params)
{
    // A windowed reset without a size takes the window's.
    if (params.windowed && (params.backBufferWidth == 0 || params.backBufferHeight == 0)) {
        std::int32_t w = 0;
        std::int32_t h = 0;
        core_->context().drawableSize(w, h);
        // Sides are filled in separately: 0 by 600 on an 800 by 450 window becomes 800 by 600.
        // This happens before the checks, so the caller sees the filled size even when the reset
        // is refused.
        params.backBufferWidth = params.backBufferWidth ? params.backBufferWidth : static_cast<std::uint32_t>(std::max(w, 1));
        params.backBufferHeight = params.backBufferHeight ? params.backBufferHeight : static_cast<std::uint32_t>(std::max(h, 1));
    }
    // As a real device: no reset while default-pool objects exist, and the device stays lost
    // until a reset succeeds.
    Result r = inScene_ || core_->defaultPoolObjects() > 0 ? Result::InvalidCall : Result::Ok;
    // The size check runs only if the first one passed, so the first failure is the one returned.
    r = succeeded(r) ? backBufferFits(params) : r;
    notReset_ = failed(r);
    if (notReset_)
        return r;
    // Nothing was changed up to here apart from notReset_. The parameters must be stored first,
    // because the swap interval, the swap chain and the default state are made from them.
    params_ = params;
    applySwapInterval();
    makeSwapChain();
    resetState();
    // Hands back the size and format makeSwapChain settled on.
    params = params_;
    return Result::Ok;
}

Result GlDevice::beginScene()
{
    // Scenes do not nest: a second begin without an end fails and leaves the first one open.
    if (inScene_)
        return Result::InvalidCall;
    inScene_ = true;
    return Result::Ok;
}

Result GlDevice::endScene()
{
    if (!inScene_)
        return Result::InvalidCall;
    inScene_ = false;
    return Result::Ok;
}

// The source rectangle (the whole back buffer when none) fills the window, as a windowed
// device stretches its back buffer over the client area.
Result GlDevice::present(const Rect* source, const Rect* /*dest*/)
{
    // After a failed reset there is nothing to show until another reset succeeds.
    if (notReset_)
        return Result::DeviceLost;
    if (inScene_)
        return Result::InvalidCall;
    const Rect s = source ? *source : Rect{0, 0, static_cast<std::int32_t>(params_.backBufferWidth),
                                           static_cast<std::int32_t>(params_.backBufferHeight)};
    std::int32_t w = 0;
    std::int32_t h = 0;
    core_->context().drawableSize(w, h);
    // The back buffer holds its top row first; the window's first row is its bottom.
    if (s.right - s.left == w && s.bottom - s.top == h) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gamma_->draw(state_.gamma, backBuffer_->image().texture, s, true);
        // After the window's pass: the copy waits for the frame, which is drawn meanwhile.
        keepPresentedFrame();
    } else {
        // Stretched, the frame is filtered as the display shows it: through the ramp first.
        drawFrontBuffer(*backBuffer_, state_.gamma);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, core_->readFramebuffer());
        front_->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The destination runs from h down to 0, which turns the picture over: source row s.top
        // lands on the window's top edge.
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // Detached so that the read framebuffer does not hold on to the texture after its surface
        // is gone.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    }
    core_->context().swap();
    // Both ways of showing the frame change bindings and state that later draws rely on.
    restoreAfterPass();
    return Result::Ok;
}

void GlDevice::keepPresentedFrame()
{
    // 32-bit frames are kept in the front buffer, which the ramp is applied to when read.
    if (!presented_ && rawFront()) {
        // Shares the front buffer's surface, so no second image is made; getFrontBufferData then
        // applies the ramp in memory.
        presented_ = Ref<GlSurface>(&frontBuffer());
    } else if (!presented_) {
        const SurfaceDesc d = backBuffer_->desc();
        const GlImage image{GlSurface::createTexture(*core_, d.format, d.width, d.height, 1, false), GL_TEXTURE_2D, 0, 0};
        presented_ = makeRef<GlSurface>(core_, d, image, false, true);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, core_->readFramebuffer());
    backBuffer_->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    // The copy is the sole attachment, so a blit to the draw framebuffer cannot reach the caller's
    // other targets. present puts them back.
    attachOnly(*presented_);
    // Blits obey the scissor test; a rectangle left by the caller would cut the copy.
    glDisable(GL_SCISSOR_TEST);
    // A copy of one size and format: drivers take it without a draw.
    const auto w = static_cast<GLint>(params_.backBufferWidth);
    const auto h = static_cast<GLint>(params_.backBufferHeight);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // The ramp is stored with the frame, so a later setGammaRamp does not change how this frame
    // reads back.
    presentedRamp_ = state_.gamma;
    // Marks the kept frame as still without its ramp.
    frontPending_ = true;
}

bool GlDevice::rawFront() const
{
    const Format f = params_.backBufferFormat;
    // For these two formats the front buffer can hold the frame as presented, without a pass to
    // convert it.
    return f == Format::X8R8G8B8 || f == Format::A8R8G8B8;
}

GlSurface& GlDevice::frontBuffer()
{
    // Made on first use, in X8R8G8B8 at the back buffer's size; makeSwapChain drops it when that
    // size may change.
    if (!front_) {
        SurfaceDesc d = backBuffer_->desc();
        d.format = Format::X8R8G8B8;
        const GlImage image{GlSurface::createTexture(*core_, d.format, d.width, d.height, 1, false), GL_TEXTURE_2D, 0, 0};
        front_ = makeRef<GlSurface>(core_, d, image, false, true);
    }
    return *front_;
}

void GlDevice::drawFrontBuffer(const GlSurface& frame, const GammaRamp& ramp)
{
    // Draws a frame through a ramp into the front buffer and leaves that buffer attached, so
    // callers must run restoreAfterPass once they are done.
    attachOnly(frontBuffer());
    const SurfaceDesc d = frame.desc();
    gamma_->draw(ramp, frame.image().texture, Rect{0, 0, static_cast<std::int32_t>(d.width), static_cast<std::int32_t>(d.height)},
                 false);
    // The front buffer now holds the finished picture, and reading it must not apply the ramp
    // again.
    frontPending_ = false;
}

void GlDevice::attachOnly(const GlSurface& target)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, core_->drawFramebuffer());
    // The other targets and the depth surface are taken off, so their sizes and formats play no
    // part in the pass and nothing is written to them.
    for (std::uint32_t i = 1; i < kTargets; ++i)
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    target.attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    const GLenum first = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &first);
}

void GlDevice::restoreAfterPass()
{
    // Targets come first, since setViewport checks against the size of target 0. The state is then
    // sent again in full from state_, because a pass changes GL without recording it there.
    bindTargets();
    pipeline_.applyAll(state_);
    pipeline_.bindSamplers();
    setViewport(state_.viewport);
}

Result GlDevice::getDeviceCaps(Caps& out)
{
    out = caps_;
    return Result::Ok;
}

std::uint32_t GlDevice::getAvailableTextureMem()
{
    return static_cast<std::uint32_t>(kVideoMemory);
}

Result GlDevice::setViewport(const Viewport& viewport)
{
    const SurfaceDesc target = targets_[0]->desc();
    // The sums are taken in 64 bits: x = 0xFFFFFFFF with width 2 would wrap to 1 in 32 bits and
    // pass. The negated depth comparison also refuses NaN.
    if (std::uint64_t{viewport.x} + viewport.width > target.width
        || std::uint64_t{viewport.y} + viewport.height > target.height || !(viewport.minZ <= viewport.maxZ))
        return Result::InvalidCall;
    // Stored only after the checks, so a refused viewport leaves the old one in both state_ and
    // GL.
    state_.viewport = viewport;
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
               static_cast<GLsizei>(viewport.height));
    glDepthRange(viewport.minZ, viewport.maxZ);
    return Result::Ok;
}

Result GlDevice::getViewport(Viewport& out)
{
    out = state_.viewport;
    return Result::Ok;
}

Result GlDevice::clear(std::span<const Rect> rects, std::uint32_t flags, Color color, float z, std::uint32_t stencil)
{
    // Asking for depth or stencil without a depth surface fails as a whole, and the colour is not
    // cleared either.
    if (!flags || ((flags & (clearflag::ZBuffer | clearflag::Stencil)) && !depthStencil_))
        return Result::InvalidCall;
    const Viewport& v = state_.viewport;
    const Rect whole{static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y),
                     static_cast<std::int32_t>(v.x + v.width), static_cast<std::int32_t>(v.y + v.height)};
    // glClear obeys the write masks and the scissor, so the caller's settings are lifted here and
    // put back by restoreWrites below.
    pipeline_.openWrites();
    // Colours are packed as alpha, red, green, blue from the top byte: 0x80FF0000 gives red 1.0
    // and alpha 128 / 255, about 0.5.
    glClearColor((color >> 16 & 0xFF) / 255.0f, (color >> 8 & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 (color >> 24) / 255.0f);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    const GLbitfield mask = (flags & clearflag::Target ? GL_COLOR_BUFFER_BIT : 0u)
        | (flags & clearflag::ZBuffer ? GL_DEPTH_BUFFER_BIT : 0u) | (flags & clearflag::Stencil ? GL_STENCIL_BUFFER_BIT : 0u);
    // No rectangles means the whole viewport.
    const std::span<const Rect> areas = rects.empty() ? std::span<const Rect>(&whole, 1) : rects;
    for (const Rect& r : areas) {
        // Rectangles are cut to the viewport. In an 800 by 600 one, left -10, top 20, right 100,
        // bottom 700 becomes 0, 20, 100, 600, a scissor of 100 by 580.
        const std::int32_t left = std::max(r.left, whole.left);
        const std::int32_t top = std::max(r.top, whole.top);
        const std::int32_t right = std::min(r.right, whole.right);
        const std::int32_t bottom = std::min(r.bottom, whole.bottom);
        // A rectangle outside the viewport or turned inside out has no area left, and glScissor
        // refuses negative sizes.
        if (left >= right || top >= bottom)
            continue;
        // No row flip is needed, as targets hold their top row first.
        glScissor(left, top, right - left, bottom - top);
        glClear(mask);
    }
    pipeline_.restoreWrites(state_);
    return Result::Ok;
}

void GlDevice::setGammaRamp(std::uint32_t, std::uint32_t, const GammaRamp& ramp)
{
    // Takes effect at the next present; frames already kept have their own copy.
    state_.gamma = ramp;
}

void GlDevice::getGammaRamp(std::uint32_t, GammaRamp& out)
{
    out = state_.gamma;
}

Result GlDevice::setClipPlane(std::uint32_t index, const float plane[4])
{
    return state_.setClipPlane(index, plane);
}

Result GlDevice::getClipPlane(std::uint32_t index, float plane[4])
{
    return state_.getClipPlane(index, plane);
}

Result GlDevice::setRenderState(RenderState state, std::uint32_t value)
{
    const Result r = state_.setRenderState(state, value);
    // GL follows only a value state_ accepted, so the two cannot drift apart on a refused call.
    if (succeeded(r))
        pipeline_.applyRenderState(state, state_);
    return r;
}

Result GlDevice::getRenderState(RenderState state, std::uint32_t& value)
{
    return state_.getRenderState(state, value);
}

Result GlDevice::setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value)
{
    const Result r = state_.setSamplerState(sampler, state, value);
    // The slot is worked out after state_ has accepted the sampler number.
    if (succeeded(r))
        pipeline_.applySamplerState(DeviceState::samplerSlot(sampler), state_);
    return r;
}

Result GlDevice::getSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t& value)
{
    return state_.getSamplerState(sampler, state, value);
}

Result GlDevice::setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    // Recorded without touching GL: prepareDraw hands state_ to the fixed-function key and to the
    // uniforms at the next draw.
    return state_.setStageState(stage, state, value);
}

Result GlDevice::getTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t& value)
{
    return state_.getStageState(stage, state, value);
}

Result GlDevice::setTransform(TransformSlot slot, const Matrix& matrix)
{
    return state_.setTransform(slot, matrix);
}

Result GlDevice::getTransform(TransformSlot slot, Matrix& out)
{
    return state_.getTransform(slot, out);
}

Result GlDevice::setLight(std::uint32_t index, const Light& light)
{
    // A light that breaks the rules is refused before it can replace the one stored under the
    // index.
    const Result r = CallRules::light(light);
    if (succeeded(r))
        state_.setLight(index, light);
    return r;
}

Result GlDevice::getLight(std::uint32_t index, Light& out)
{
    return state_.getLight(index, out);
}

Result GlDevice::lightEnable(std::uint32_t index, bool enable)
{
    state_.enableLight(index, enable);
    return Result::Ok;
}

Result GlDevice::getLightEnable(std::uint32_t index, bool& out)
{
    return state_.getLightEnable(index, out);
}

Result GlDevice::setMaterial(const Material& material)
{
    state_.material = material;
    return Result::Ok;
}

Result GlDevice::getMaterial(Material& out)
{
    out = state_.material;
    return Result::Ok;
}

Result GlDevice::createShader(std::span<const std::uint32_t> code, bool pixel, GlslShader& glsl, std::uint32_t& shader)
{
    std::string error;
    // Code of the wrong stage is refused even when it translates, so a pixel shader cannot end up
    // in a vertex object.
    if (!ShaderTranslator::translate(code, glsl, error) || glsl.pixel != pixel)
        return Result::InvalidCall;
    // The first token is read only after translate has accepted the code. The model is then
    // checked against the caps and the vertex processing mode chosen at creation.
    if (failed(CallRules::shaderModel(code[0], caps_, softwareVertexProcessing_)))
        return Result::InvalidCall;
    // A shader of 0 means the GLSL did not compile. The message stays in the local string, and the
    // caller sees InvalidCall.
    shader = GlProgram::compile(pixel, glsl.source, error);
    return shader ? Result::Ok : Result::InvalidCall;
}

Result GlDevice::createVertexShader(std::span<const std::uint32_t> code, Ref<VertexShader>& out)
{
    GlslShader glsl;
    std::uint32_t shader = 0;
    const Result r = createShader(code, false, glsl, shader);
    // The output is written only on success. The shader object holds the GL shader along with its
    // translation, whose input list prepareDraw needs.
    if (succeeded(r))
        out = makeRef<GlVertexShader>(core_, code, std::move(glsl), shader);
    return r;
}

Result GlDevice::createPixelShader(std::span<const std::uint32_t> code, Ref<PixelShader>& out)
{
    GlslShader glsl;
    std::uint32_t shader = 0;
    const Result r = createShader(code, true, glsl, shader);
    if (succeeded(r))
        out = makeRef<GlPixelShader>(core_, code, std::move(glsl), shader);
    return r;
}

Result GlDevice::setVertexShader(VertexShader* shader)
{
    // The cast relies on the shader having come from createVertexShader. Null brings back the
    // fixed-function vertex stage.
    vertexShader_.reset(static_cast<GlVertexShader*>(shader));
    return Result::Ok;
}

Result GlDevice::setPixelShader(PixelShader* shader)
{
    pixelShader_.reset(static_cast<GlPixelShader*>(shader));
    return Result::Ok;
}

Result GlDevice::setVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count)
{
    // Like the other constant setters, this fills state_ alone; prepareDraw passes the values to
    // the program in use, so they survive a change of shader.
    return state_.vertexConstants.floats.set(start, data, count);
}

Result GlDevice::getVertexShaderConstantF(std::uint32_t start, float* data, std::uint32_t count)
{
    return state_.vertexConstants.floats.get(start, data, count);
}

Result GlDevice::setVertexShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    return state_.vertexConstants.ints.set(start, data, count);
}

Result GlDevice::getVertexShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    return state_.vertexConstants.ints.get(start, data, count);
}

Result GlDevice::setVertexShaderConstantB(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    return state_.vertexConstants.bools.set(start, data, count);
}

Result GlDevice::getVertexShaderConstantB(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    return state_.vertexConstants.bools.get(start, data, count);
}

Result GlDevice::setPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count)
{
    return state_.pixelConstants.floats.set(start, data, count);
}

Result GlDevice::getPixelShaderConstantF(std::uint32_t start, float* data, std::uint32_t count)
{
    return state_.pixelConstants.floats.get(start, data, count);
}

Result GlDevice::setPixelShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    return state_.pixelConstants.ints.set(start, data, count);
}

Result GlDevice::getPixelShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    return state_.pixelConstants.ints.get(start, data, count);
}

Result GlDevice::setPixelShaderConstantB(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    return state_.pixelConstants.bools.set(start, data, count);
}

Result GlDevice::getPixelShaderConstantB(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    return state_.pixelConstants.bools.get(start, data, count);
}

Result GlDevice::createVertexDeclaration(std::span<const VertexElement> elements, Ref<VertexDeclaration>& out)
{
    // Elements are kept up to and including the end marker, and later ones are ignored. A list
    // without a marker is refused, since nothing would bound it.
    auto end = std::find_if(elements.begin(), elements.end(), isDeclEnd);
    if (end == elements.end())
        return Result::InvalidCall;
    out = makeRef<GlVertexDeclaration>(std::vector<VertexElement>(elements.begin(), end + 1));
    return Result::Ok;
}

Result GlDevice::setVertexDeclaration(VertexDeclaration* declaration)
{
    declaration_.reset(static_cast<GlVertexDeclaration*>(declaration));
    return Result::Ok;
}

Result GlDevice::createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                    Ref<VertexBuffer>& out)
{
    if (length == 0)
        return Result::InvalidCall;
    out = makeRef<GlVertexBuffer>(core_, BufferDesc{Format::VertexData, ResourceType::VertexBuffer, usage, pool, length, fvf});
    return Result::Ok;
}

Result GlDevice::createIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                   Ref<IndexBuffer>& out)
{
    if (length == 0 || (format != Format::Index16 && format != Format::Index32))
        return Result::InvalidCall;
    out = makeRef<GlIndexBuffer>(core_, BufferDesc{format, ResourceType::IndexBuffer, usage, pool, length, 0});
    return Result::Ok;
}

Result GlDevice::setStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride)
{
    // Checked before indexing streams_. A null buffer is accepted and empties the slot.
    if (stream >= kStreams)
        return Result::InvalidCall;
    streams_[stream] = Stream{Ref<GlVertexBuffer>(static_cast<GlVertexBuffer*>(buffer)), offset, stride};
    return Result::Ok;
}

Result GlDevice::setIndices(IndexBuffer* buffer)
{
    indices_.reset(static_cast<GlIndexBuffer*>(buffer));
    return Result::Ok;
}

bool GlDevice::bindVertexInputs(const std::vector<ShaderInput>& inputs, const GlVertexInput::Range& range)
{
    GlVertexInput::Streams streams{};
    for (std::uint32_t i = 0; i < kStreams; ++i) {
        const GlVertexBuffer* b = streams_[i].buffer.get();
        // An empty stream is passed as buffer 0 with size 0. The size lets bind compare the range
        // of the draw with what the buffer holds.
        streams[i] = {b ? b->buffer() : 0u, streams_[i].offset, streams_[i].stride, b ? b->desc().size : 0u};
    }
    // Reads declaration_ without a test; prepareDraw has returned early by then if none is set.
    return GlVertexInput::bind(inputs, declaration_->list(), streams, range);
}

void GlDevice::bindTextures()
{
    for (std::uint32_t i = 0; i < textures_.size(); ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        const GlTextureLevels* levels = textures_[i] ? &textures_[i]->levels() : nullptr;
        // Both targets of a unit are set, one of them to 0. Otherwise a cube texture bound earlier
        // would stay on the unit next to the new 2D one.
        glBindTexture(GL_TEXTURE_2D, levels && !levels->cube() ? levels->texture() : 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, levels && levels->cube() ? levels->texture() : 0);
    }
    // Unit 0 is left active, so later binds do not land on the last unit of the loop.
    glActiveTexture(GL_TEXTURE0);
}

bool GlDevice::prepareDraw(const GlVertexInput::Range& range)
{
    // Gathers what a draw needs in order: stages, linked program, uniforms, textures, vertex
    // inputs. A false return makes the draw fail, though GL bindings may already have changed.
    if (!declaration_)
        return false;
    FixedFunctionStages::Stage vertex{vertexShader_ ? vertexShader_->key() : 0, vertexShader_ ? vertexShader_->shader() : 0};
    FixedFunctionStages::Stage pixel{pixelShader_ ? pixelShader_->key() : 0, pixelShader_ ? pixelShader_->shader() : 0};
    std::string error;
    if (!vertexShader_ || !pixelShader_) {
        // The key is built when at least one stage has no shader. Cube textures count as absent
        // because the fixed stages do not sample them.
        std::array<bool, 8> stageTextures{};
        for (std::uint32_t i = 0; i < stageTextures.size(); ++i)
            stageTextures[i] = textures_[i] && !textures_[i]->levels().cube();
        const FixedFunctionKey key = FixedFunctionKey::of(state_, declaration_->list(), stageTextures, !vertexShader_);
        // A programmed stage keeps its own shader, so fixed and programmed stages can be mixed in
        // one program.
        vertex = vertexShader_ ? vertex : fixed_.vertex(key.vertex, error);
        pixel = pixelShader_ ? pixel : fixed_.pixel(key.pixel, error);
        // A variant that failed before comes back with shader 0 and is not compiled again.
        if (!vertex.shader || !pixel.shader)
            return false;
    }
    GlProgram* program = core_->program(vertex.key, vertex.shader, pixel.key, pixel.shader, error);
    if (!program)
        return false;
    // Uniform calls write to the program in use, so this precedes the GlDrawUniforms calls.
    program->use();
    GlDrawUniforms::common(*program, state_);
    GlDrawUniforms::constants(*program, state_, vertexShader_ != nullptr, pixelShader_ != nullptr);
    if (!vertexShader_ || !pixelShader_)
        GlDrawUniforms::fixedFunction(*program, state_);
    bindTextures();
    if (!vertexShader_) {
        // Inputs the declaration lacks read these.
        glVertexAttrib4f(FixedFunctionProgram::kDiffuseRegister, 1.0f, 1.0f, 1.0f, 1.0f);
        glVertexAttrib4f(FixedFunctionProgram::kSpecularRegister, 0.0f, 0.0f, 0.0f, 0.0f);
        glVertexAttrib4f(FixedFunctionProgram::kNormalRegister, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    return bindVertexInputs(vertexShader_ ? vertexShader_->glsl().inputs : FixedFunctionProgram::inputs(), range);
}

Result GlDevice::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    // Counted in 64 bits and limited to 0x7FFFFFFF, the largest value the signed GLsizei can take.
    const std::uint64_t count = verticesForPrimitives(type, primitiveCount);
    // The tests run left to right, so prepareDraw touches GL only for a draw that passed the
    // others.
    if (!inScene_ || count > 0x7FFFFFFF || !prepareDraw({0, startVertex, count}))
        return Result::InvalidCall;
    glDrawArrays(primitiveMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    return Result::Ok;
}

bool GlDevice::indexedRange(std::uint32_t startIndex, std::uint64_t count, GlVertexInput::Range& range) const
{
    // Callers must have checked indices_ for null. The method tests that the indices lie inside
    // the buffer and finds the lowest and highest vertex they name.
    const std::uint32_t indexSize = indices_->desc().format == Format::Index32 ? 4 : 2;
    const std::vector<std::uint8_t>& bytes = indices_->bytes();
    // With 2-byte indices, start 6 and count 3 need (6 + 3) * 2 = 18 bytes. The sum is 64-bit, so
    // a huge start cannot wrap past the test.
    if ((std::uint64_t{startIndex} + count) * indexSize > bytes.size())
        return false;
    std::uint32_t low = 0xFFFFFFFF;
    std::uint32_t high = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        // memcpy avoids an unaligned or wrongly typed read; a 2-byte index leaves the other bytes
        // of the zeroed variable at 0.
        std::memcpy(&index, bytes.data() + (startIndex + i) * indexSize, indexSize);
        low = std::min(low, index);
        high = std::max(high, index);
    }
    range.first = count ? low : 0;
    // Indices 4, 7 and 5 give first 4 and count 7 - 4 + 1 = 4. The 64-bit sum keeps 0 to
    // 0xFFFFFFFF from becoming a count of 0.
    range.count = count ? std::uint64_t{high} - low + 1 : 0;
    return true;
}

// Every index is read from the buffer's copy in memory first, so no draw reads a vertex
// outside the bound streams (GL does not check).
Result GlDevice::drawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t /*minIndex*/,
                                      std::uint32_t /*numVertices*/, std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    const std::uint64_t count = verticesForPrimitives(type, primitiveCount);
    GlVertexInput::Range range{baseVertex, 0, 0};
    // indexedRange must run before prepareDraw, which receives the range it fills in. The test for
    // null indices_ guards both it and the code below.
    if (!inScene_ || !indices_ || count > 0x7FFFFFFF || !indexedRange(startIndex, count, range) || !prepareDraw(range))
        return Result::InvalidCall;
    const bool wide = indices_->desc().format == Format::Index32;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->buffer());
    // GL takes the start as a byte offset into the bound index buffer: index 6 is byte 12 for
    // 16-bit and byte 24 for 32-bit indices.
    const auto offset = static_cast<std::uintptr_t>(startIndex) * (wide ? 4 : 2);
    glDrawElementsBaseVertex(primitiveMode(type), static_cast<GLsizei>(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(offset), baseVertex);
    return Result::Ok;
}

bool GlDevice::textureFits(std::uint32_t width, std::uint32_t height, std::uint32_t levels) const
{
    // Levels may not exceed the full chain: 256 by 256 halves down to 1 in 9 levels. A count of 0
    // passes and is left to GlTextureLevels.
    return width > 0 && height > 0 && width <= caps_.maxTextureWidth && height <= caps_.maxTextureHeight
        && levels <= GlTextureLevels::fullChain(width, height);
}

Result GlDevice::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                               Format format, Pool pool, Ref<Texture>& out)
{
    if (!textureFits(width, height, levels) || failed(CallRules::texturePool(usage, pool)))
        return Result::InvalidCall;
    SurfaceDesc d{format, ResourceType::Texture, usage, pool, MultisampleType::None, 0, width, height};
    // The store is built first and tested with valid(), so a format or size it cannot hold fails
    // without touching out.
    auto store = std::make_unique<GlTextureLevels>(core_, d, levels, false);
    if (!store->valid())
        return Result::InvalidCall;
    out = makeRef<GlTexture>(std::move(store));
    return Result::Ok;
}

Result GlDevice::createCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, Format format,
                                   Pool pool, Ref<CubeTexture>& out)
{
    // Faces are square, so one edge serves as both width and height.
    if (!textureFits(edge, edge, levels) || failed(CallRules::texturePool(usage, pool)))
        return Result::InvalidCall;
    SurfaceDesc d{format, ResourceType::CubeTexture, usage, pool, MultisampleType::None, 0, edge, edge};
    auto store = std::make_unique<GlTextureLevels>(core_, d, levels, true);
    if (!store->valid())
        return Result::InvalidCall;
    out = makeRef<GlCubeTexture>(std::move(store));
    return Result::Ok;
}

Result GlDevice::setTexture(std::uint32_t sampler, BaseTexture* texture)
{
    const std::uint32_t stage = DeviceState::samplerSlot(sampler);
    if (stage >= textures_.size())
        return Result::InvalidCall;
    // BaseTexture and GlSampled are separate bases of the texture, so dynamic_cast finds one from
    // the other and gives null for null. textureRefs_ holds the reference, and textures_ is a
    // plain pointer into the same object; the two must change together.
    textures_[stage] = dynamic_cast<GlSampled*>(texture);
    textureRefs_[stage].reset(textures_[stage] ? texture : nullptr);
    return Result::Ok;
}

Result GlDevice::createSurface(const SurfaceDesc& desc, bool lockable, Ref<Surface>& out)
{
    // A format without a block size has no known layout, so its memory could not be measured.
    if (desc.width == 0 || desc.height == 0 || formatLayout(desc.format).blockBytes == 0)
        return Result::InvalidCall;
    GlImage image;
    // Depth surfaces become renderbuffers and render targets become textures. A plain surface gets
    // neither, and its pixels stay in memory.
    if (desc.usage & usage::DepthStencil)
        image.renderbuffer = GlSurface::createRenderbuffer(desc.format, desc.width, desc.height);
    else if (desc.usage & usage::RenderTarget)
        image = GlImage{GlSurface::createTexture(*core_, desc.format, desc.width, desc.height, 1, false), GL_TEXTURE_2D, 0, 0};
    const bool needsImage = desc.usage & (usage::DepthStencil | usage::RenderTarget);
    // For a surface that needs a GL image, two zero names mean GL could not make one.
    if (needsImage && !image.texture && !image.renderbuffer)
        return Result::InvalidCall;
    auto surface = makeRef<GlSurface>(core_, desc, image, lockable, true);
    surface->countInPool();
    out = std::move(surface);
    return Result::Ok;
}

Result GlDevice::createRenderTarget(std::uint32_t width, std::uint32_t height, Format format, MultisampleType multiSample,
                                    std::uint32_t quality, bool lockable, Ref<Surface>& out)
{
    return createSurface({format, ResourceType::Surface, usage::RenderTarget, Pool::Default, multiSample, quality, width, height},
                         lockable, out);
}

Result GlDevice::createDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                           MultisampleType multiSample, std::uint32_t quality, bool /*discard*/,
                                           Ref<Surface>& out)
{
    // Usage alone would send a colour format on to createRenderbuffer, so the format is tested
    // here.
    if (!isDepthFormat(format))
        return Result::InvalidCall;
    return createSurface({format, ResourceType::Surface, usage::DepthStencil, Pool::Default, multiSample, quality, width, height},
                         false, out);
}

Result GlDevice::createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format, Pool pool,
                                             Ref<Surface>& out)
{
    // Usage 0 makes createSurface skip the GL image, and lockable is true because memory is where
    // the pixels live.
    return createSurface({format, ResourceType::Surface, 0, pool, MultisampleType::None, 0, width, height}, true, out);
}

Result GlDevice::getBackBuffer(std::uint32_t swapChain, std::uint32_t index, Surface*& out)
{
    // The device has one swap chain with one back buffer, so both numbers must be 0.
    if (swapChain != 0 || index != 0)
        return Result::InvalidCall;
    out = backBuffer_.get();
    return Result::Ok;
}

Result GlDevice::setRenderTarget(std::uint32_t index, Surface* target)
{
    auto* surface = static_cast<GlSurface*>(target);
    // Slot 0 cannot be emptied, because setViewport reads its size without a test. The other slots
    // accept null.
    if (index >= kTargets || (index == 0 && !surface) || (surface && !(surface->desc().usage & usage::RenderTarget)))
        return Result::InvalidCall;
    targets_[index].reset(surface);
    bindTargets();
    // Changing target 0 resets the viewport to its full size, so callers set their own viewport
    // afterwards.
    if (index == 0)
        setViewport(fullViewport());
    return Result::Ok;
}

Result GlDevice::getRenderTarget(std::uint32_t index, Surface*& out)
{
    // A slot out of range is a wrong call, while an empty one is NotFound; out is left alone in
    // both cases.
    if (index >= kTargets || !targets_[index])
        return index >= kTargets ? Result::InvalidCall : Result::NotFound;
    out = targets_[index].get();
    return Result::Ok;
}

Result GlDevice::setDepthStencilSurface(Surface* surface)
{
    auto* s = static_cast<GlSurface*>(surface);
    if (s && !(s->desc().usage & usage::DepthStencil))
        return Result::InvalidCall;
    depthStencil_.reset(s);
    bindTargets();
    return Result::Ok;
}

Result GlDevice::getDepthStencilSurface(Surface*& out)
{
    // With no depth surface, out becomes null and the result is NotFound.
    out = depthStencil_.get();
    return depthStencil_ ? Result::Ok : Result::NotFound;
}

Result GlDevice::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                             TextureFilter filter)
{
    auto* from = static_cast<GlSurface*>(source);
    auto* to = static_cast<GlSurface*>(dest);
    // A locked memory copy may be half written, so neither side may be locked.
    if (!from || !to || (from->hasMemory() && from->memory().locked()) || (to->hasMemory() && to->memory().locked()))
        return Result::InvalidCall;
    const SurfaceDesc fd = from->desc();
    const SurfaceDesc td = to->desc();
    const Rect s = sourceRect ? *sourceRect : CallRules::whole(fd);
    const Rect d = destRect ? *destRect : CallRules::whole(td);
    // Missing rectangles have been replaced by whole surfaces, so the rules see real sizes. They
    // are also told when both sides are the same surface.
    const Result r = CallRules::stretch(fd, s, td, d, from == to);
    if (failed(r))
        return r;
    // A destination without a texture cannot be blitted to, so its pixels are scaled in memory.
    if (!to->image().texture) {
        stretchInMemory(*from, s, *to, d);
        return Result::Ok;
    }
    // A plain surface's pixels are only in memory: GL blits from a texture of them.
    Ref<GlSurface> uploaded;
    // The upload gets a memory copy of its own to take the pixels from. uploaded is declared
    // outside this block so that the temporary lives until the blit has read it.
    if (!from->image().texture) {
        const GlImage image{GlSurface::createTexture(*core_, fd.format, fd.width, fd.height, 1, false), GL_TEXTURE_2D, 0, 0};
        uploaded = makeRef<GlSurface>(core_, fd, image, true, true);
        uploaded->memory().bytes() = from->memory().bytes();
        uploaded->upload();
        from = uploaded.get();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, core_->readFramebuffer());
    from->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, core_->drawFramebuffer());
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    to->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    // The blit would otherwise be clipped to the caller's scissor; the render state is applied
    // again at the end.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                      filter == TextureFilter::Point || filter == TextureFilter::None ? GL_NEAREST : GL_LINEAR);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // Attachment 0 was borrowed for the destination, so the caller's targets go back on.
    bindTargets();
    pipeline_.applyRenderState(RenderState::ScissorTestEnable, state_);
    return Result::Ok;
}

void GlDevice::stretchInMemory(GlSurface& from, const Rect& s, GlSurface& to, const Rect& d)
{
    // The X byte of the source is not alpha, so stretchFrom is told when it would land in a real
    // alpha channel.
    const bool opaque = from.desc().format == Format::X8R8G8B8 && to.desc().format == Format::A8R8G8B8;
    to.memory().stretchFrom(from.memory(), s, d, opaque);
}

Result GlDevice::updateTexture(BaseTexture* source, BaseTexture* dest)
{
    // The cast also refuses null and cube textures.
    auto* from = dynamic_cast<GlTexture*>(source);
    auto* to = dynamic_cast<GlTexture*>(dest);
    if (!from || !to || from->pool() != Pool::SystemMem || to->pool() != Pool::Default)
        return Result::InvalidCall;
    const GlTextureLevels& a = from->levels();
    const GlTextureLevels& b = to->levels();
    // The source may have more levels than the destination but not fewer: 9 levels into 1 copies
    // level 0 alone.
    if (a.levelCount() < b.levelCount())
        return Result::InvalidCall;
    // The levels are compared before the first copy, so a mismatch further down leaves the
    // destination untouched.
    for (std::uint32_t level = 0; level < b.levelCount(); ++level) {
        GlSurface* s = a.surface(0, level);
        GlSurface* d = b.surface(0, level);
        const SurfaceDesc sd = s->desc();
        const SurfaceDesc dd = d->desc();
        if (sd.format != dd.format || sd.width != dd.width || sd.height != dd.height || s->memory().locked())
            return Result::InvalidCall;
    }
    for (std::uint32_t level = 0; level < b.levelCount(); ++level) {
        GlSurface* d = b.surface(0, level);
        // The destination's memory is replaced along with the GL image, so the two hold the same
        // pixels after upload.
        d->memory().bytes() = a.surface(0, level)->memory().bytes();
        d->upload();
    }
    return Result::Ok;
}

Result GlDevice::getFrontBufferData(std::uint32_t swapChain, Surface* dest)
{
    auto* to = static_cast<GlSurface*>(dest);
    if (swapChain != 0 || !to || to->pool() != Pool::SystemMem)
        return Result::InvalidCall;
    const SurfaceDesc td = to->desc();
    const bool rgb = td.format == Format::X8R8G8B8 || td.format == Format::A8R8G8B8;
    // The destination must match the back buffer exactly, because readInto gets no rectangle or
    // scale.
    if (!rgb || td.width != params_.backBufferWidth || td.height != params_.backBufferHeight || to->memory().locked())
        return Result::InvalidCall;
    // A frame kept in a format of its own is drawn through its ramp now, which also clears
    // frontPending_. The pass changes GL state, hence the restore.
    if (frontPending_ && !rawFront()) {
        drawFrontBuffer(*presented_, presentedRamp_);
        restoreAfterPass();
    }
    if (!frontBuffer().readInto(to->memory()))
        return Result::InvalidCall;
    // Still pending here means the front buffer holds the frame without its ramp, so the ramp is
    // applied to the caller's copy. The flag stays set because the front buffer is unchanged, and
    // a second read works the same way.
    if (frontPending_)
        GlGammaPass::apply(presentedRamp_, params_.backBufferFormat == Format::X8R8G8B8, to->memory());
    return Result::Ok;
}

Result GlDevice::getRenderTargetData(Surface* renderTarget, Surface* dest)
{
    auto* from = static_cast<GlSurface*>(renderTarget);
    auto* to = static_cast<GlSurface*>(dest);
    // The null tests come first, as the rule reads both descriptions. The destination must be
    // unlocked because its memory is about to be overwritten.
    if (!from || !to || failed(CallRules::renderTargetData(from->desc(), to->desc())) || to->memory().locked())
        return Result::InvalidCall;
    return from->readInto(to->memory()) ? Result::Ok : Result::InvalidCall;
}

} // namespace qm::gfx

/*
 * Plays a graphics device in memory: device calls are checked, change the kept state or surface
 * bytes, and leave a transcript line with their answer. Bound objects sit in the shared core,
 * plain states in state_, and the device itself keeps the back buffer, the automatic depth buffer
 * and a copy of the last presented frame. A creation call builds its text, checks its arguments,
 * passes admit for planned faults and memory, and then makes the object and records its id.
 * Construction and a successful reset run through the same setup, so both end in the same default
 * state.
 */
#include "platform/gfx/recording/RecordingDevice.h"

#include <algorithm>

#include "platform/gfx/CallRules.h"
#include "platform/gfx/recording/CallFormat.h"
#include "platform/gfx/recording/DrawCheck.h"
#include "platform/gfx/recording/RecordingBuffer.h"
#include "platform/gfx/recording/RecordingCubeTexture.h"
#include "platform/gfx/recording/RecordingShader.h"
#include "platform/gfx/recording/RecordingTexture.h"
#include "platform/gfx/recording/RecordingVertexDeclaration.h"
#include "platform/gfx/shader/ShaderParser.h"
#include "platform/gfx/shader/ShaderStructure.h"

namespace qm::gfx {

using namespace callformat;

namespace {

// The defaults describe a surface without multisampling. Textures use this too, for the
// description of their top level.
SurfaceDesc surfaceDesc(Format format, std::uint32_t usage, Pool pool, std::uint32_t width, std::uint32_t height,
                        MultisampleType ms = MultisampleType::None, std::uint32_t quality = 0)
{
    return SurfaceDesc{format, ResourceType::Surface, usage, pool, ms, quality, width, height};
}

// Rectangles that do not overlap give an inverted result, not an empty one at zero: 0..10 against
// 20..30 becomes left 20, right 10. clearTarget relies on this and fills nothing when left >=
// right or top >= bottom.
Rect intersect(const Rect& a, const Rect& b)
{
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

} // namespace

// rules_ is built from the members adapter_ and caps_, not from the parameters, so both must be
// declared before rules_ in the class.
RecordingDevice::RecordingDevice(std::shared_ptr<RecordingCore> core, const AdapterDescription& adapter,
                                 const Caps& caps, std::uint32_t behaviorFlags, const PresentParameters& params)
    : core_(std::move(core)), adapter_(adapter), caps_(caps), rules_(adapter_, caps_), behaviorFlags_(behaviorFlags),
      params_(params)
{
    // These two surfaces do not pass through admit, so they book no video memory and do not count
    // among the default-pool resources that block a reset. They start with an empty description,
    // and applyPresentation gives them their real format and size.
    const RecordedObject::Accounting implicit{Pool::Default, 0, false, false};
    backBuffer_ = makeRef<RecordingSurface>(core_, "backbuffer", implicit, SurfaceDesc{}, false);
    autoDepth_ = makeRef<RecordingSurface>(core_, "autodepth", implicit, SurfaceDesc{}, false);
    applyPresentation();
}

RecordingDevice::~RecordingDevice()
{
    // Bindings live in the core, and the bound objects keep the core alive, so leaving them set
    // would form a cycle that frees neither. Dropping them before the last line also puts anything
    // they record on release ahead of device.release().
    core_->bindings() = Bindings{};
    core_->record("device.release()");
}

// Appends the answer to the call text and returns the same result, so a method can end with one
// return that both records and answers.
Result RecordingDevice::record(std::string call, Result result)
{
    call += " -> ";
    call += callformat::result(result);
    core_->record(std::move(call));
    return result;
}

// From here on present and reset answer DeviceLost. A reset tried in this state changes nothing,
// so a test has to call allowReset before one can succeed.
void RecordingDevice::loseDevice()
{
    core_->faults().cooperation = FaultPlan::Cooperation::Lost;
}

// Moves a lost device to the state in which reset is tried for real; present still answers
// DeviceLost until that reset succeeds.
void RecordingDevice::allowReset()
{
    core_->faults().cooperation = FaultPlan::Cooperation::NotReset;
}

// Replaces any plan still open. A creation uses up one failure only once its arguments have
// passed, because admit runs after those checks. With a count of 2, two valid creations fail with
// the code and the third goes on to the memory check.
void RecordingDevice::failCreations(Result code, std::uint32_t count)
{
    core_->faults().creationFailure = code;
    core_->faults().creationFailures = count;
}

void RecordingDevice::answerStillDrawing(std::uint32_t count)
{
    core_->faults().stillDrawing = count;
}

// Back buffer, depth buffer, bindings and states as a new device has them.
void RecordingDevice::applyPresentation()
{
    // The surface objects are reshaped, not replaced, so a pointer from getBackBuffer still names
    // the back buffer after a reset.
    backBuffer_->reshape(surfaceDesc(params_.backBufferFormat, usage::RenderTarget, Pool::Default,
                                     params_.backBufferWidth, params_.backBufferHeight, params_.multiSampleType,
                                     params_.multiSampleQuality));
    if (params_.enableAutoDepthStencil)
        autoDepth_->reshape(surfaceDesc(params_.autoDepthStencilFormat, usage::DepthStencil, Pool::Default,
                                        params_.backBufferWidth, params_.backBufferHeight, params_.multiSampleType,
                                        params_.multiSampleQuality));
    Bindings& b = core_->bindings();
    // Dropping all bindings first leaves no object from before a reset bound; the implicit
    // surfaces are then put back by hand.
    b = Bindings{};
    b.renderTargets[0] = backBuffer_;
    b.depthStencil = params_.enableAutoDepthStencil ? Ref<Surface>(autoDepth_) : nullptr;
    // Runs after the reshape above because the default viewport is taken from the back buffer's
    // new size.
    state_.resetToDefaults(params_.enableAutoDepthStencil, fullViewport(*backBuffer_));
    inScene_ = false;
}

Viewport RecordingDevice::fullViewport(const RecordingSurface& target) const
{
    return Viewport{0, 0, target.description().width, target.description().height, 0.0f, 1.0f};
}

Result RecordingDevice::testCooperativeLevel()
{
    // Indexed by FaultPlan::Cooperation, so the order must stay that of Ok, Lost, NotReset.
    static const Result answers[] = {Result::Ok, Result::DeviceLost, Result::DeviceNotReset};
    return record("testCooperativeLevel()", answers[static_cast<int>(core_->faults().cooperation)]);
}

Result RecordingDevice::reset(PresentParameters& params)
{
    // Built before missing sizes are filled in below, so the transcript shows the parameters as
    // the caller passed them.
    const std::string call = "reset(" + presentation(params) + ")";
    if (core_->faults().cooperation == FaultPlan::Cooperation::Lost)
        return record(call, Result::DeviceLost);
    // A windowed reset without a size takes the window's, which the device was made to fill.
    if (params.windowed && params_.windowed) {
        // Width and height are filled in separately: 0 x 600 on a device of 800 x 480 becomes 800
        // x 600. The sizes are written into the caller's params and stay there even when the reset
        // then fails.
        params.backBufferWidth = params.backBufferWidth ? params.backBufferWidth : params_.backBufferWidth;
        params.backBufferHeight = params.backBufferHeight ? params.backBufferHeight : params_.backBufferHeight;
    }
    // A real device cannot reset while default-pool objects exist; it stays lost until one succeeds.
    Result r = core_->defaultPoolResources() > 0 ? Result::InvalidCall : rules_.presentation(params);
    if (failed(r)) {
        // Bad parameters also bring a working device into this state, so after any failure here
        // present answers DeviceLost until a reset succeeds. params_ and the bindings keep their
        // former values.
        core_->faults().cooperation = FaultPlan::Cooperation::NotReset;
        return record(call, r);
    }
    // Stored first because applyPresentation reads its sizes and formats from params_.
    params_ = params;
    applyPresentation();
    core_->faults().cooperation = FaultPlan::Cooperation::Ok;
    return record(call, Result::Ok);
}

Result RecordingDevice::beginScene()
{
    const Result r = inScene_ ? Result::InvalidCall : Result::Ok;
    // Setting this on failure too changes nothing, as the scene was open already. Two beginScene
    // calls in a row therefore need just one endScene, and a second endScene is refused.
    inScene_ = true;
    return record("beginScene()", r);
}

Result RecordingDevice::endScene()
{
    const Result r = inScene_ ? Result::Ok : Result::InvalidCall;
    inScene_ = false;
    return record("endScene()", r);
}

Result RecordingDevice::present(const Rect* source, const Rect* dest)
{
    Result r = Result::Ok;
    // Device state comes before the scene and rectangle checks, and both Lost and NotReset give
    // DeviceLost here. A refused present leaves the front buffer and the frame count alone.
    if (core_->faults().cooperation != FaultPlan::Cooperation::Ok)
        r = Result::DeviceLost;
    else if (inScene_ || ((source || dest) && params_.swapEffect != SwapEffect::Copy))
        r = Result::InvalidCall; // rectangles need the copy swap effect
    else
        presentFrame();
    return record(call("present", rect(source), rect(dest)), r);
}

Result RecordingDevice::getDeviceCaps(Caps& out)
{
    out = caps_;
    return record("getDeviceCaps()", Result::Ok);
}

std::uint32_t RecordingDevice::getAvailableTextureMem()
{
    // The free amount is 64 bits wide and is capped before the cast: exactly 4 GiB would otherwise
    // be cut to 0, while here it reads 0xFFFFFFFF.
    const auto free = static_cast<std::uint32_t>(std::min<std::uint64_t>(core_->freeVideoMemory(), 0xFFFFFFFFu));
    core_->record("getAvailableTextureMem() -> " + std::to_string(free));
    return free;
}

Result RecordingDevice::setViewport(const Viewport& v)
{
    const RecordingSurface* target = dynamic_cast<const RecordingSurface*>(core_->bindings().renderTargets[0].get());
    // The sums are made in 64 bits so that they cannot wrap. An x of 0xFFFFFFFF with width 2 gives
    // 4294967297 and is refused, where a 32-bit sum would give 1 and pass. A NaN depth fails the
    // last comparison and is refused as well.
    const bool fits = target && std::uint64_t{v.x} + v.width <= target->description().width
        && std::uint64_t{v.y} + v.height <= target->description().height && v.minZ <= v.maxZ;
    if (fits)
        state_.viewport = v;
    return record(call("setViewport", viewport(v)), fits ? Result::Ok : Result::InvalidCall);
}

Result RecordingDevice::getViewport(Viewport& out)
{
    out = state_.viewport;
    return record("getViewport()", Result::Ok);
}

Result RecordingDevice::clear(std::span<const Rect> rects, std::uint32_t flags, Color color, float z, std::uint32_t stencil)
{
    std::string rectText;
    for (const Rect& r : rects)
        rectText += (rectText.empty() ? "" : " ") + rect(&r);
    // The text is made from the rectangles as passed, before they are cut to the viewport.
    const std::string line = call("clear", "[" + rectText + "]", hex(flags), hex(color), flt(z), num(stencil));
    const Viewport& v = state_.viewport;
    const Rect area{static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y),
                    static_cast<std::int32_t>(v.x + v.width), static_cast<std::int32_t>(v.y + v.height)};
    // Without rectangles the whole viewport is cleared; otherwise each one is cut to the viewport,
    // so 50..150 in a viewport of 0..100 clears 50..100. A failure depends just on flags and
    // bindings, the same for every part, so it shows at the first rectangle, before any pixel has
    // changed.
    Result r = rects.empty() ? clearTarget(area, flags, color, z, stencil) : Result::Ok;
    for (const Rect& part : rects)
        if (succeeded(r))
            r = clearTarget(intersect(part, area), flags, color, z, stencil);
    return record(line, r);
}

Result RecordingDevice::clearTarget(const Rect& area, std::uint32_t flags, Color color, float z, std::uint32_t stencil)
{
    auto* target = dynamic_cast<RecordingSurface*>(core_->bindings().renderTargets[0].get());
    auto* depth = dynamic_cast<RecordingSurface*>(core_->bindings().depthStencil.get());
    // Tested before the empty-area return, so asking to clear a missing target or depth surface
    // fails even where no pixel would be filled. The fills below depend on this test for their
    // pointers.
    if (((flags & clearflag::Target) && !target) || ((flags & (clearflag::ZBuffer | clearflag::Stencil)) && !depth))
        return Result::InvalidCall;
    if (area.left >= area.right || area.top >= area.bottom)
        return Result::Ok;
    std::uint64_t value = 0;
    std::uint64_t mask = 0;
    // A format that encodeClearColor cannot encode is left unfilled, and the clear still answers
    // Ok.
    if ((flags & clearflag::Target) && encodeClearColor(target->description().format, color, value, mask))
        target->memory().fillPixels(intersect(area, target->memory().whole()), value, mask);
    // The depth surface may be smaller than the viewport, since setDepthStencilSurface compares no
    // sizes. Cutting the area to the surface's own memory keeps the fill inside it.
    if ((flags & (clearflag::ZBuffer | clearflag::Stencil))
        && encodeClearDepth(depth->description().format, flags, z, stencil, value, mask))
        depth->memory().fillPixels(intersect(area, depth->memory().whole()), value, mask);
    return Result::Ok;
}

void RecordingDevice::setGammaRamp(std::uint32_t swapChain, std::uint32_t flags, const GammaRamp& ramp)
{
    // One ramp serves whatever swap chain is named. It takes effect at the next present; a frame
    // already in the front buffer keeps the colours it was given.
    state_.gamma = ramp;
    core_->record(call("setGammaRamp", num(swapChain), num(flags), gammaRamp(ramp)));
}

void RecordingDevice::getGammaRamp(std::uint32_t swapChain, GammaRamp& out)
{
    out = state_.gamma;
    core_->record(call("getGammaRamp", num(swapChain)));
}

Result RecordingDevice::setClipPlane(std::uint32_t index, const float plane[4])
{
    // The card's limit is applied before state_ sees the index: with maxUserClipPlanes at 6, index
    // 5 is passed on and 6 is refused.
    const Result r = index < caps_.maxUserClipPlanes ? state_.setClipPlane(index, plane) : Result::InvalidCall;
    return record(call("setClipPlane", num(index), plane ? floats(plane, 4) : "null"), r);
}

Result RecordingDevice::getClipPlane(std::uint32_t index, float plane[4])
{
    return record(call("getClipPlane", num(index)), state_.getClipPlane(index, plane));
}

Result RecordingDevice::setRenderState(RenderState state, std::uint32_t value)
{
    // The text and the state change are arguments of one call, and C++ does not fix which is
    // evaluated first. The text may therefore use only the inputs, not anything the state call
    // changes. The getters and constant setters below follow the same pattern.
    return record(call("setRenderState", renderState(state), renderStateValue(state, value)),
                  state_.setRenderState(state, value));
}

Result RecordingDevice::getRenderState(RenderState state, std::uint32_t& value)
{
    return record(call("getRenderState", renderState(state)), state_.getRenderState(state, value));
}

Result RecordingDevice::setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value)
{
    return record(call("setSamplerState", num(sampler), samplerState(state), num(value)),
                  state_.setSamplerState(sampler, state, value));
}

Result RecordingDevice::getSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t& value)
{
    return record(call("getSamplerState", num(sampler), samplerState(state)), state_.getSamplerState(sampler, state, value));
}

Result RecordingDevice::setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    // Stages 0..7 take states on every card, whatever its blend-stage count; draws are where a
    // card would refuse an unsupported stage setup.
    return record(call("setTextureStageState", num(stage), stageState(state), stageStateValue(state, value)),
                  state_.setStageState(stage, state, value));
}

Result RecordingDevice::getTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t& value)
{
    return record(call("getTextureStageState", num(stage), stageState(state)), state_.getStageState(stage, state, value));
}

Result RecordingDevice::setTransform(TransformSlot slot, const Matrix& m)
{
    return record(call("setTransform", transformSlotName(slot), matrix(m)), state_.setTransform(slot, m));
}

Result RecordingDevice::getTransform(TransformSlot slot, Matrix& out)
{
    return record(call("getTransform", transformSlotName(slot)), state_.getTransform(slot, out));
}

Result RecordingDevice::setLight(std::uint32_t index, const Light& l)
{
    // The light is checked before it is stored, so a refused one leaves the light at that index as
    // it was.
    const Result r = CallRules::light(l);
    if (succeeded(r))
        state_.setLight(index, l);
    return record(call("setLight", num(index), light(l)), r);
}

Result RecordingDevice::getLight(std::uint32_t index, Light& out)
{
    return record(call("getLight", num(index)), state_.getLight(index, out));
}

Result RecordingDevice::lightEnable(std::uint32_t index, bool enable)
{
    // No index is refused here, and the answer is Ok whether or not setLight was called for it.
    state_.enableLight(index, enable);
    return record(call("lightEnable", num(index), enable ? "1" : "0"), Result::Ok);
}

Result RecordingDevice::getLightEnable(std::uint32_t index, bool& out)
{
    return record(call("getLightEnable", num(index)), state_.getLightEnable(index, out));
}

Result RecordingDevice::setMaterial(const Material& m)
{
    state_.material = m;
    return record(call("setMaterial", material(m)), Result::Ok);
}

Result RecordingDevice::getMaterial(Material& out)
{
    out = state_.material;
    return record("getMaterial()", Result::Ok);
}

// Tells whether the tokens form a well-built shader of the wanted kind that this device may run.
// Parsing has to come first, because the structure check, the kind test and the model rule all
// read the program it fills. The parser's error text is dropped; the caller gets just InvalidCall.
Result RecordingDevice::shaderCode(std::span<const std::uint32_t> code, bool pixel) const
{
    ShaderProgram program;
    std::string error;
    if (!ShaderParser::parse(code, program, error) || !ShaderStructure::check(program).empty()
        || (program.version.type == ShaderType::Pixel) != pixel)
        return Result::InvalidCall;
    return CallRules::shaderModel(program.version.token(), caps_,
                                  (behaviorFlags_ & createflag::SoftwareVertexProcessing) != 0);
}

Result RecordingDevice::createVertexShader(std::span<const std::uint32_t> code, Ref<VertexShader>& out)
{
    const std::string line = "createVertexShader(" + std::to_string(code.size()) + " tokens)";
    Result r = shaderCode(code, false);
    // Shaders take no video memory. With the managed pool and 0 bytes, admit does no more than use
    // up a planned creation fault.
    r = succeeded(r) ? admit(Pool::Managed, 0) : r;
    if (failed(r))
        return record(line, r);
    // The id is drawn after the last check, so a failed creation leaves no gap: vs1, a failure,
    // then vs2. The other creation methods keep this order too.
    auto shader = makeRef<RecordingShader<VertexShader>>(core_, core_->newId("vs"), code);
    out = std::move(shader);
    return created(line, *dynamic_cast<RecordedObject*>(out.get()));
}

Result RecordingDevice::createPixelShader(std::span<const std::uint32_t> code, Ref<PixelShader>& out)
{
    const std::string line = "createPixelShader(" + std::to_string(code.size()) + " tokens)";
    Result r = shaderCode(code, true);
    r = succeeded(r) ? admit(Pool::Managed, 0) : r;
    if (failed(r))
        return record(line, r);
    auto shader = makeRef<RecordingShader<PixelShader>>(core_, core_->newId("ps"), code);
    out = std::move(shader);
    return created(line, *dynamic_cast<RecordedObject*>(out.get()));
}

Result RecordingDevice::setVertexShader(VertexShader* shader)
{
    // Null unbinds. An object that is not one of the recording classes fails the cast and is
    // refused, and the old binding stays. The same test guards pixel shaders, declarations and
    // textures.
    const bool known = !shader || dynamic_cast<RecordedObject*>(shader);
    if (known)
        core_->bindings().vertexShader.reset(shader);
    return record(call("setVertexShader", idOf(shader)), known ? Result::Ok : Result::InvalidCall);
}

Result RecordingDevice::setPixelShader(PixelShader* shader)
{
    const bool known = !shader || dynamic_cast<RecordedObject*>(shader);
    if (known)
        core_->bindings().pixelShader.reset(shader);
    return record(call("setPixelShader", idOf(shader)), known ? Result::Ok : Result::InvalidCall);
}

// Both public float setters end here; pixel selects the bank and the recorded name together. count
// is in registers of four floats, so a count of 2 covers 8 values.
Result RecordingDevice::setConstantsF(bool pixel, std::uint32_t start, const float* data, std::uint32_t count)
{
    ShaderConstants& bank = pixel ? state_.pixelConstants : state_.vertexConstants;
    const char* name = pixel ? "setPixelShaderConstantF" : "setVertexShaderConstantF";
    return record(call(name, num(start), registers(data, count, 4)), bank.floats.set(start, data, count));
}

Result RecordingDevice::setConstantsI(bool pixel, bool boolean, std::uint32_t start, const std::int32_t* data,
                                      std::uint32_t count)
{
    ShaderConstants& bank = pixel ? state_.pixelConstants : state_.vertexConstants;
    // Integer and boolean banks hold the same element type but can differ in values per register,
    // so the text below takes its width from the bank and not from a fixed 4.
    ConstantBank<std::int32_t>& target = boolean ? bank.bools : bank.ints;
    // With pixel and boolean both true this gives setPixelShaderConstantB; with both false,
    // setVertexShaderConstantI. The recorded name must match the public method that was called.
    const std::string name = std::string(pixel ? "setPixelShaderConstant" : "setVertexShaderConstant") + (boolean ? "B" : "I");
    return record(call(name.c_str(), num(start), registers(data, count, target.width())), target.set(start, data, count));
}

Result RecordingDevice::setVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count)
{
    return setConstantsF(false, start, data, count);
}

Result RecordingDevice::getVertexShaderConstantF(std::uint32_t start, float* data, std::uint32_t count)
{
    return record(call("getVertexShaderConstantF", num(start), num(count)), state_.vertexConstants.floats.get(start, data, count));
}

Result RecordingDevice::setVertexShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    return setConstantsI(false, false, start, data, count);
}

Result RecordingDevice::getVertexShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    return record(call("getVertexShaderConstantI", num(start), num(count)), state_.vertexConstants.ints.get(start, data, count));
}

// Booleans arrive as 32-bit integers and share the integer path; the second argument sends them to
// the bools bank.
Result RecordingDevice::setVertexShaderConstantB(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    return setConstantsI(false, true, start, data, count);
}

Result RecordingDevice::getVertexShaderConstantB(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    return record(call("getVertexShaderConstantB", num(start), num(count)), state_.vertexConstants.bools.get(start, data, count));
}

Result RecordingDevice::setPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count)
{
    return setConstantsF(true, start, data, count);
}

Result RecordingDevice::getPixelShaderConstantF(std::uint32_t start, float* data, std::uint32_t count)
{
    return record(call("getPixelShaderConstantF", num(start), num(count)), state_.pixelConstants.floats.get(start, data, count));
}

Result RecordingDevice::setPixelShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    return setConstantsI(true, false, start, data, count);
}

Result RecordingDevice::getPixelShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    return record(call("getPixelShaderConstantI", num(start), num(count)), state_.pixelConstants.ints.get(start, data, count));
}

Result RecordingDevice::setPixelShaderConstantB(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    return setConstantsI(true, true, start, data, count);
}

Result RecordingDevice::getPixelShaderConstantB(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    return record(call("getPixelShaderConstantB", num(start), num(count)), state_.pixelConstants.bools.get(start, data, count));
}

Result RecordingDevice::setStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride)
{
    // The stream number is checked before it indexes the bindings array. A null buffer is accepted
    // and empties the stream, though the offset and stride passed with it are still stored.
    const bool ok = stream < Bindings::kStreams && (!buffer || dynamic_cast<RecordingVertexBuffer*>(buffer));
    if (ok)
        core_->bindings().streams[stream] = StreamBinding{Ref<VertexBuffer>(buffer), offset, stride};
    return record(call("setStreamSource", num(stream), idOf(buffer), num(offset), num(stride)),
                  ok ? Result::Ok : Result::InvalidCall);
}

// Null unbinds the indices. A buffer of another class is refused and leaves the former one bound.
Result RecordingDevice::setIndices(IndexBuffer* buffer)
{
    const bool ok = !buffer || dynamic_cast<RecordingIndexBuffer*>(buffer);
    if (ok)
        core_->bindings().indices.reset(buffer);
    return record(call("setIndices", idOf(buffer)), ok ? Result::Ok : Result::InvalidCall);
}

Result RecordingDevice::setVertexDeclaration(VertexDeclaration* declaration)
{
    const bool ok = !declaration || dynamic_cast<RecordedObject*>(declaration);
    if (ok)
        core_->bindings().declaration.reset(declaration);
    return record(call("setVertexDeclaration", idOf(declaration)), ok ? Result::Ok : Result::InvalidCall);
}

Result RecordingDevice::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    // Outside a scene the draw is refused without a look at the bindings. The check is made anew
    // for each draw, so it works on what is bound at that moment.
    const Result r = inScene_ ? DrawCheck(core_->bindings()).draw(type, startVertex, primitiveCount) : Result::InvalidCall;
    return record(call("drawPrimitive", primitiveTypeName(type), num(startVertex), num(primitiveCount)), r);
}

Result RecordingDevice::drawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minIndex,
                                             std::uint32_t numVertices, std::uint32_t startIndex,
                                             std::uint32_t primitiveCount)
{
    const Result r = inScene_ ? DrawCheck(core_->bindings())
                                    .drawIndexed(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount)
                              : Result::InvalidCall;
    // baseVertex is signed and goes through std::to_string, so -4 is recorded as -4.
    return record(call("drawIndexedPrimitive", primitiveTypeName(type), std::to_string(baseVertex), num(minIndex),
                       num(numVertices), num(startIndex), num(primitiveCount)),
                  r);
}

Result RecordingDevice::setTexture(std::uint32_t stage, BaseTexture* texture)
{
    // Stage numbers are mapped to a slot, and it is the slot that is checked against the array
    // size before use. The transcript keeps the stage number as the caller gave it.
    const std::uint32_t slot = DeviceState::samplerSlot(stage);
    const bool ok = slot < Bindings::kSamplers && (!texture || dynamic_cast<RecordedObject*>(texture));
    if (ok)
        core_->bindings().textures[slot].reset(texture);
    return record(call("setTexture", num(stage), idOf(texture)), ok ? Result::Ok : Result::InvalidCall);
}

// Writes the line itself instead of using record, because a successful creation ends with the new
// object's id. Later lines name the object by that id, which ties them to this one.
Result RecordingDevice::created(const std::string& call, const RecordedObject& object)
{
    core_->record(call + " -> OK " + object.id());
    return Result::Ok;
}

// The last gate before an object is made. A planned fault is taken first, so an injected failure
// leaves the memory count alone. On Ok the bytes are already booked, so the caller must go on to
// create the object that accounts for them.
Result RecordingDevice::admit(Pool pool, std::uint64_t bytes)
{
    const Result fault = core_->takeCreationFault();
    return failed(fault) ? fault : core_->reserve(pool, bytes);
}

// Must be given the same pool and bytes that went to admit, so that the object's accounts agree
// with what was booked.
RecordedObject::Accounting RecordingDevice::accounting(Pool pool, std::uint64_t bytes) const
{
    return RecordedObject::Accounting{pool, bytes, true, true};
}

Result RecordingDevice::createVertexDeclaration(std::span<const VertexElement> elements,
                                                Ref<VertexDeclaration>& out)
{
    std::string text;
    std::vector<VertexElement> list;
    // Copies up to and including the end marker and ignores what follows it. The marker is kept in
    // the list but left out of the text, and a span without one is refused below.
    for (const VertexElement& e : elements) {
        list.push_back(e);
        if (isDeclEnd(e))
            break;
        // An element on stream 0 at offset 12 reads 0:12, then its type name, then its usage name
        // with the usage index joined on; elements are parted by a space.
        text += (text.empty() ? "" : " ") + std::to_string(e.stream) + ":" + std::to_string(e.offset) + ":"
            + declTypeName(e.type) + ":" + declUsageName(e.usage) + std::to_string(e.usageIndex);
    }
    const std::string line = call("createVertexDeclaration", "[" + text + "]");
    Result r = list.empty() || !isDeclEnd(list.back()) ? Result::InvalidCall : admit(Pool::Managed, 0);
    if (failed(r))
        return record(line, r);
    out = makeRef<RecordingVertexDeclaration>(core_, core_->newId("decl"), std::move(list));
    return created(line, *dynamic_cast<RecordedObject*>(out.get()));
}

Result RecordingDevice::createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                          Ref<VertexBuffer>& out)
{
    const std::string line = call("createVertexBuffer", num(length), hex(usage), hex(fvf), poolName(pool));
    // The rules come before admit, so a request with bad arguments uses up neither a planned fault
    // nor memory.
    Result r = rules_.buffer(length, usage, pool);
    r = succeeded(r) ? admit(pool, length) : r;
    if (failed(r))
        return record(line, r);
    const BufferDesc desc{Format::VertexData, ResourceType::VertexBuffer, usage, pool, length, fvf};
    out = makeRef<RecordingVertexBuffer>(core_, core_->newId("vb"), accounting(pool, length), desc);
    return created(line, *dynamic_cast<RecordedObject*>(out.get()));
}

Result RecordingDevice::createIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                         Ref<IndexBuffer>& out)
{
    const std::string line = call("createIndexBuffer", num(length), hex(usage), formatName(format), poolName(pool));
    // The format is tested here because the buffer rule is not given it; any format but the two
    // index formats is refused.
    Result r = format == Format::Index16 || format == Format::Index32 ? rules_.buffer(length, usage, pool)
                                                                      : Result::InvalidCall;
    r = succeeded(r) ? admit(pool, length) : r;
    if (failed(r))
        return record(line, r);
    const BufferDesc desc{format, ResourceType::IndexBuffer, usage, pool, length, 0};
    out = makeRef<RecordingIndexBuffer>(core_, core_->newId("ib"), accounting(pool, length), desc);
    return created(line, *dynamic_cast<RecordedObject*>(out.get()));
}

Result RecordingDevice::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                     Format format, Pool pool, Ref<Texture>& out)
{
    const std::string line = call("createTexture", num(width), num(height), num(levels), hex(usage), formatName(format),
                                  poolName(pool));
    Result r = rules_.texture(width, height, levels, usage, format, pool);
    std::uint64_t bytes = 0;
    // Adds up the mip chain, halving each side but holding it at 1: 8 x 2 with four levels counts
    // 8 x 2, 4 x 1, 2 x 1 and 1 x 1. When the rule failed the loop does not run, so sizes it
    // refused are not measured.
    for (std::uint32_t i = 0; succeeded(r) && i < levels; ++i)
        bytes += SurfaceMemory::byteSize(format, std::max(1u, width >> i), std::max(1u, height >> i));
    r = succeeded(r) ? admit(pool, bytes) : r;
    if (failed(r))
        return record(line, r);
    const SurfaceDesc top = surfaceDesc(format, usage, pool, width, height);
    out = makeRef<RecordingTexture>(core_, core_->newId("tex"), accounting(pool, bytes), top, levels,
                                             ResourceRules::lockable(pool, usage));
    return created(line, *dynamic_cast<RecordedObject*>(out.get()));
}

Result RecordingDevice::createCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, Format format,
                                         Pool pool, Ref<CubeTexture>& out)
{
    const std::string line = call("createCubeTexture", num(edge), num(levels), hex(usage), formatName(format), poolName(pool));
    Result r = rules_.texture(edge, edge, levels, usage, format, pool);
    std::uint64_t bytes = 0;
    // As for a plain texture, but each level counts once per face: an edge of 4 with three levels
    // comes to 6 x (16 + 4 + 1) = 126 pixels.
    for (std::uint32_t i = 0; succeeded(r) && i < levels; ++i)
        bytes += 6 * SurfaceMemory::byteSize(format, std::max(1u, edge >> i), std::max(1u, edge >> i));
    r = succeeded(r) ? admit(pool, bytes) : r;
    if (failed(r))
        return record(line, r);
    const SurfaceDesc top = surfaceDesc(format, usage, pool, edge, edge);
    out = makeRef<RecordingCubeTexture>(core_, core_->newId("cube"), accounting(pool, bytes), top, levels,
                                                 ResourceRules::lockable(pool, usage));
    return created(line, *dynamic_cast<RecordedObject*>(out.get()));
}

// Common end of the three surface creation calls. It admits and makes the surface but records
// nothing, because the callers hold the text and write the one line for both outcomes. On failure
// out is not touched.
Result RecordingDevice::makeSurface(const std::string& prefix, const SurfaceDesc& desc, bool lockable,
                                    Ref<Surface>& out)
{
    const std::uint64_t bytes = SurfaceMemory::byteSize(desc.format, desc.width, desc.height);
    const Result r = admit(desc.pool, bytes);
    if (succeeded(r))
        out = makeRef<RecordingSurface>(core_, core_->newId(prefix), accounting(desc.pool, bytes), desc, lockable);
    return r;
}

Result RecordingDevice::createRenderTarget(std::uint32_t width, std::uint32_t height, Format format,
                                          MultisampleType multiSample, std::uint32_t quality, bool lockable,
                                          Ref<Surface>& out)
{
    const std::string line = call("createRenderTarget", num(width), num(height), formatName(format),
                                  num(static_cast<std::uint32_t>(multiSample)), num(quality), lockable ? "1" : "0");
    Result r = rules_.renderTarget(width, height, format, multiSample, quality);
    const SurfaceDesc desc = surfaceDesc(format, usage::RenderTarget, Pool::Default, width, height, multiSample, quality);
    r = succeeded(r) ? makeSurface("rt", desc, lockable, out) : r;
    // out is read just on success, when makeSurface has put the new surface there; after a failure
    // it may still hold whatever the caller passed in.
    return failed(r) ? record(line, r) : created(line, *dynamic_cast<RecordedObject*>(out.get()));
}

Result RecordingDevice::createDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                                 MultisampleType multiSample, std::uint32_t quality, bool discard,
                                                 Ref<Surface>& out)
{
    const std::string line = call("createDepthStencilSurface", num(width), num(height), formatName(format),
                                  num(static_cast<std::uint32_t>(multiSample)), num(quality), discard ? "1" : "0");
    Result r = rules_.depthStencil(width, height, format, multiSample, quality);
    const SurfaceDesc desc = surfaceDesc(format, usage::DepthStencil, Pool::Default, width, height, multiSample, quality);
    // A depth surface can be locked in these two formats alone. The discard flag goes into the
    // transcript and has no other effect here.
    const bool lockable = format == Format::D16Lockable || format == Format::D32FLockable;
    r = succeeded(r) ? makeSurface("ds", desc, lockable, out) : r;
    return failed(r) ? record(line, r) : created(line, *dynamic_cast<RecordedObject*>(out.get()));
}

Result RecordingDevice::createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format, Pool pool,
                                                   Ref<Surface>& out)
{
    const std::string line = call("createOffscreenPlainSurface", num(width), num(height), formatName(format), poolName(pool));
    // Refuses empty sizes, the managed pool, depth formats and formats whose layout has no block
    // size. What passes is made with no usage bits and is lockable in either remaining kind of
    // pool.
    const bool ok = width > 0 && height > 0 && pool != Pool::Managed && formatLayout(format).blockBytes > 0
        && !isDepthFormat(format);
    Result r = ok ? makeSurface("surf", surfaceDesc(format, 0, pool, width, height), true, out) : Result::InvalidCall;
    return failed(r) ? record(line, r) : created(line, *dynamic_cast<RecordedObject*>(out.get()));
}

Result RecordingDevice::getBackBuffer(std::uint32_t swapChain, std::uint32_t index, Surface*& out)
{
    // Every back buffer of the chain answers with the one surface whose memory is kept.
    const bool ok = swapChain == 0 && index < params_.backBufferCount;
    if (ok)
        out = backBuffer_.get();
    return record(call("getBackBuffer", num(swapChain), num(index)), ok ? Result::Ok : Result::InvalidCall);
}

Result RecordingDevice::setRenderTarget(std::uint32_t index, Surface* target)
{
    auto* surface = dynamic_cast<RecordingSurface*>(target);
    // The index must be below both the card's target count and the size of the bindings array.
    // Slot 0 cannot be emptied, while null clears a higher slot.
    const bool ok = index < std::min(caps_.numSimultaneousRTs, Bindings::kRenderTargets)
        && (surface ? (surface->description().usage & usage::RenderTarget) != 0 : index > 0);
    if (ok) {
        core_->bindings().renderTargets[index].reset(target);
        // A new main target resets the viewport to its full size, so a viewport set earlier is
        // lost and must be set again after this call. The test above refuses index 0 without a
        // surface, so the pointer is not null here.
        if (index == 0)
            state_.viewport = fullViewport(*surface);
    }
    return record(call("setRenderTarget", num(index), idOf(target)), ok ? Result::Ok : Result::InvalidCall);
}

Result RecordingDevice::getRenderTarget(std::uint32_t index, Surface*& out)
{
    Result r = Result::InvalidCall;
    if (index < Bindings::kRenderTargets) {
        out = core_->bindings().renderTargets[index].get();
        // A bad index answers InvalidCall and leaves out alone; an empty slot answers NotFound
        // with out set to null. The pointer is handed out without a new reference being taken
        // here.
        r = out ? Result::Ok : Result::NotFound;
    }
    return record(call("getRenderTarget", num(index)), r);
}

Result RecordingDevice::setDepthStencilSurface(Surface* surface)
{
    auto* depth = dynamic_cast<RecordingSurface*>(surface);
    // Null is accepted and unbinds depth, after which a clear that asks for depth or stencil
    // answers InvalidCall.
    const bool ok = !surface || (depth && (depth->description().usage & usage::DepthStencil));
    if (ok)
        core_->bindings().depthStencil.reset(surface);
    return record(call("setDepthStencilSurface", idOf(surface)), ok ? Result::Ok : Result::InvalidCall);
}

Result RecordingDevice::getDepthStencilSurface(Surface*& out)
{
    out = core_->bindings().depthStencil.get();
    return record("getDepthStencilSurface()", out ? Result::Ok : Result::NotFound);
}

Result RecordingDevice::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                                   TextureFilter filter)
{
    const std::string line = call("stretchRect", idOf(source), rect(sourceRect), idOf(dest), rect(destRect),
                                  num(static_cast<std::uint32_t>(filter)));
    auto* from = dynamic_cast<RecordingSurface*>(source);
    auto* to = dynamic_cast<RecordingSurface*>(dest);
    // Both surfaces must be recording surfaces with no lock open, since their bytes are read and
    // written directly below.
    if (!from || !to || from->memory().locked() || to->memory().locked())
        return record(line, Result::InvalidCall);
    // A missing rectangle means the whole surface. It is filled in before the rule runs, so the
    // rule and the copy see the same areas.
    const Rect s = sourceRect ? *sourceRect : from->memory().whole();
    const Rect d = destRect ? *destRect : to->memory().whole();
    const Result r = CallRules::stretch(from->description(), s, to->description(), d, from == to);
    if (failed(r))
        return record(line, r);
    // The top byte of an X8R8G8B8 pixel carries no meaning but would be read as alpha in A8R8G8B8,
    // so this one pairing is flagged for the copy.
    const bool opaque = from->description().format == Format::X8R8G8B8 && to->description().format == Format::A8R8G8B8;
    to->memory().stretchFrom(from->memory(), s, d, opaque);
    return record(line, Result::Ok);
}

// The front buffer holds the frame as the display shows it: each 8-bit channel of an
// (A|X)8R8G8B8 back buffer through its row of the gamma ramp.
void RecordingDevice::presentFrame()
{
    ++presentedFrames_;
    const SurfaceMemory& back = backBuffer_->memory();
    front_ = back; // a back buffer of one colour stays one value, with no memory made
    const Format f = back.format();
    // Frames in other formats are already in the front buffer and stay as copied, without gamma.
    if (f != Format::X8R8G8B8 && f != Format::A8R8G8B8)
        return;
    const GammaRamp& g = state_.gamma;
    // The ramp is applied to the copy; the back buffer keeps its own values, so presenting twice
    // without drawing does not apply gamma twice.
    front_->mapPixels32([&g](std::uint32_t v) {
        const auto channel = [&v](int shift, const std::array<std::uint16_t, 256>& ramp) {
            // Ramp entries have 16 bits and the high byte is what shows. For the pixel 0x00400000
            // with red[0x40] at 0x8000, the red channel becomes 0x80, shifted back to 0x00800000.
            // The top byte of the pixel passes through unchanged.
            return std::uint32_t(ramp[(v >> shift) & 0xFF] >> 8) << shift;
        };
        return (v & 0xFF000000u) | channel(16, g.red) | channel(8, g.green) | channel(0, g.blue);
    });
}

Result RecordingDevice::updateTexture(BaseTexture* source, BaseTexture* dest)
{
    const std::string line = call("updateTexture", idOf(source), idOf(dest));
    auto* from = dynamic_cast<RecordingTexture*>(source);
    auto* to = dynamic_cast<RecordingTexture*>(dest);
    bool ok = from && to && from->pool() == Pool::SystemMem && to->pool() == Pool::Default;
    // All levels are compared before any is copied, so a mismatch at a late level leaves the
    // destination whole. The walk ends where the destination has no more levels: the source may
    // have more, but a source with fewer is refused. Testing ok first also keeps a null
    // destination from being used.
    for (std::uint32_t level = 0; ok && to->levelMemory(level); ++level) {
        const SurfaceMemory* a = from->levelMemory(level);
        const SurfaceMemory* b = to->levelMemory(level);
        ok = a && a->format() == b->format() && a->width() == b->width() && a->height() == b->height() && !a->locked()
            && !b->locked();
    }
    for (std::uint32_t level = 0; ok && to->levelMemory(level); ++level)
        to->levelMemory(level)->bytes() = from->levelMemory(level)->bytes();
    return record(line, ok ? Result::Ok : Result::InvalidCall);
}

Result RecordingDevice::getFrontBufferData(std::uint32_t swapChain, Surface* dest)
{
    const std::string line = call("getFrontBufferData", num(swapChain), idOf(dest));
    auto* to = dynamic_cast<RecordingSurface*>(dest);
    const SurfaceDesc& back = backBuffer_->description();
    // front_ is empty until the first successful present, so an earlier call is refused. A reset
    // does not renew it, which is why the byte sizes are compared too: a frame of 800 x 600 shown
    // before a reset to 640 x 480 does not fit a destination made for the new size.
    const bool ok = swapChain == 0 && to && to->pool() == Pool::SystemMem && to->description().format == back.format
        && to->description().width == back.width && to->description().height == back.height && !to->memory().locked()
        && front_ && front_->bytes().size() == to->memory().bytes().size();
    if (ok)
        to->memory().bytes() = front_->bytes();
    return record(line, ok ? Result::Ok : Result::InvalidCall);
}

Result RecordingDevice::getRenderTargetData(Surface* renderTarget, Surface* dest)
{
    const std::string line = call("getRenderTargetData", idOf(renderTarget), idOf(dest));
    auto* from = dynamic_cast<RecordingSurface*>(renderTarget);
    auto* to = dynamic_cast<RecordingSurface*>(dest);
    // The casts are tested first because the rule reads both descriptions. The destination must
    // not be locked, as its whole storage is overwritten by the assignment below.
    const bool ok = from && to && succeeded(CallRules::renderTargetData(from->description(), to->description()))
        && !to->memory().locked();
    if (ok)
        to->memory().bytes() = from->memory().bytes();
    return record(line, ok ? Result::Ok : Result::InvalidCall);
}

} // namespace qm::gfx

/*
 * Wraps a graphics factory, its devices and their vertex buffers, forwarding calls to a backend
 * while measuring them. The factory wraps each device it creates, and the device wraps each vertex
 * buffer, so later calls pass through here as well. A BackendCall brackets each call: in Timed
 * mode it adds up time and allocations, otherwise it raises a count in the tally. Tallied mode
 * also keeps frame calls from reaching the backend. All results live in variables shared by every
 * wrapper and have no locking, so calls must come from one thread at a time.
 */
#include "CountingDevice.h"

#include "AllocationCounter.h"
#include "BenchReport.h"

#include "platform/gfx/VertexBuffer.h"

#include <chrono>
#include <cstring>
#include <iterator>
#include <functional>
#include <utility>
#include <vector>

namespace qm::gfx {

namespace {

// Running totals of Timed mode. Nothing resets them, so a caller takes the difference between two
// readings.
uint64_t inside = 0;
double secondsIn = 0.0;
uint64_t calls = 0;
// Number of BackendCall brackets now open in Timed mode; it must be back at zero between outermost
// calls.
int depth = 0;
CountingFactory::Mode mode = CountingFactory::Mode::Timed;
CountingFactory::Tally tally;
// Translation of the last world matrix set. It outlives takeTally and mode changes, so a draw is
// placed correctly even if its matrix was set earlier.
float worldX = 0.0f, worldY = 0.0f, worldZ = 0.0f;
bool hashingValues = false;

// Mixes a set call's place and value into the tally's value sum (when asked for).
void noteValue(uint64_t kind, uint64_t place, uint64_t value)
{
    if (!hashingValues || mode == CountingFactory::Mode::Timed)
        return;
    // The kind sits in the top byte, the place from bit 32 and the value below: kind 1, place 7,
    // value 1 give 0x0100000700000001. The previous sum is mixed in, so the same calls in another
    // order give a different result.
    uint64_t h = tally.values ^ (kind << 56 | place << 32 | value);
    h *= 0x9E3779B97F4A7C15ull;
    tally.values = h ^ (h >> 29);
}

void noteMatrix(uint64_t place, const Matrix& m)
{
    uint32_t words[sizeof(Matrix) / sizeof(uint32_t)];
    // Copying into integers lets the exact bits of the matrix be hashed without breaking the
    // aliasing rules.
    std::memcpy(words, &m, sizeof words);
    for (size_t i = 0; i < std::size(words); ++i)
        noteValue(4, place << 4 | i, words[i]);
}

bool recording = false;
// Raw log of tags and argument bytes, gathered since the last recordValues or takeValues.
std::vector<std::uint8_t> values;

// The call's tag and its values, kept while recording; copied now, digested at the take.
template <typename... Parts>
void note(std::uint8_t tag, const Parts&... parts)
{
    if (!recording || mode == CountingFactory::Mode::Timed)
        return;
    // The tag goes first so that equal arguments to different calls give different bytes. The
    // parts are then copied as they lie in memory, padding included, so pass plain values here and
    // not pointers, whose addresses would enter the digest.
    values.push_back(tag);
    (values.insert(values.end(), reinterpret_cast<const std::uint8_t*>(&parts),
                   reinterpret_cast<const std::uint8_t*>(&parts) + sizeof parts), ...);
}

void noteArray(std::uint8_t tag, std::uint32_t start, const void* data, std::size_t bytes)
{
    // Tested here as well as in note, because the insert below would otherwise log array bytes
    // without their tag.
    if (!recording || mode == CountingFactory::Mode::Timed)
        return;
    // Writes five bytes, the tag and the start index, ahead of the array. Two float registers
    // therefore log 5 + 32 = 37 bytes.
    note(tag, start);
    const auto* p = static_cast<const std::uint8_t*>(data);
    values.insert(values.end(), p, p + bytes);
}

// Counts what the outermost backend call allocates and the time it takes (backend calls
// may nest); untimed modes only count the call.
class BackendCall {
public:
    BackendCall()
    {
        // Untimed modes leave depth alone and count nested calls too, whereas Timed mode counts
        // just the outermost one.
        if (mode != CountingFactory::Mode::Timed) {
            ++tally.calls;
            return;
        }
        if (depth++ == 0) {
            // The clock is read last here and first in the destructor, which keeps the reading of
            // the allocation counter out of the timed span.
            start_ = test::allocationCount();
            began_ = std::chrono::steady_clock::now();
        }
    }
    ~BackendCall()
    {
        // Depth drops only in Timed mode, matching the constructor. With one call inside another
        // it goes 1, 2, 1, 0, and the totals are updated once, at 0.
        if (mode == CountingFactory::Mode::Timed && --depth == 0) {
            secondsIn += std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
            inside += test::allocationCount() - start_;
            ++calls;
        }
    }

private:
    uint64_t start_ = 0;
    std::chrono::steady_clock::time_point began_;
};

// A call of the frame: passed on to the backend unless tallying, when it only counts.
template <typename Pass>
Result frameCall(Pass&& pass)
{
    // Declared before the pass runs and destroyed after its result is ready, so the bracket covers
    // the whole backend call.
    BackendCall call;
    // In Tallied mode the pass is never invoked, and the caller sees success whatever the backend
    // would have answered.
    return mode == CountingFactory::Mode::Tallied ? Result::Ok : pass();
}

// A draw: counted with its primitives and the world position it is drawn at.
template <typename Pass>
Result drawCall(std::uint32_t primitives, Pass&& pass)
{
    if (mode != CountingFactory::Mode::Timed) {
        // Counted before the pass, so a draw the backend rejects is included. frameCall then adds
        // the same draw to the tally's calls.
        ++tally.draws;
        tally.primitives += primitives;
        // The weights 31, 17 and 1 tell the axes apart, so swapping x and y normally changes the
        // sum. Positions are added and not chained, so the order of the draws does not matter.
        tally.placed += std::hash<float>()(worldX) * 31 + std::hash<float>()(worldY) * 17 + std::hash<float>()(worldZ);
    }
    return frameCall(pass);
}

void noteWorld(const Matrix& world)
{
    // Row 3 holds the translation in this matrix layout.
    worldX = world.m[3][0];
    worldY = world.m[3][1];
    worldZ = world.m[3][2];
}

// A vertex buffer whose lock and unlock count as backend calls too. While tallying, a lock
// hands out the wrapper's own bytes: nothing draws from them.
class CountingVertexBuffer final : public VertexBuffer {
public:
    // inner_ is declared before desc_ and so is initialised first; the description must be read
    // through inner_, since the parameter has been moved from by then. The buffer passed in must
    // not be null.
    explicit CountingVertexBuffer(Ref<VertexBuffer> inner) : inner_(std::move(inner)), desc_(inner_->desc()) {}
    ResourceType type() const override { return inner_->type(); }
    Pool pool() const override { return inner_->pool(); }
    Result lock(std::uint32_t offset, std::uint32_t size, void*& data, std::uint32_t flags) override
    {
        BackendCall call;
        if (mode != CountingFactory::Mode::Tallied)
            return inner_->lock(offset, size, data, flags);
        // Comparing with the space left avoids the overflow that offset + size could have. In a
        // 100-byte buffer, offset 90 with size 20 fails because 20 exceeds 10; the first test
        // keeps the subtraction from wrapping.
        if (offset > desc_.size || size > desc_.size - offset)
            return Result::InvalidCall;
        // Sized to the whole buffer at the first tallied lock. Later resizes change nothing, so
        // pointers already handed out stay valid and earlier writes remain.
        shadow_.resize(desc_.size);
        data = shadow_.data() + offset;
        return Result::Ok;
    }
    Result unlock() override
    {
        BackendCall call;
        // A tallied lock never reached the backend, so its unlock must not either.
        return mode == CountingFactory::Mode::Tallied ? Result::Ok : inner_->unlock();
    }
    BufferDesc desc() const override { return desc_; }
    VertexBuffer* inner() const { return inner_.get(); }

private:
    Ref<VertexBuffer> inner_;
    BufferDesc desc_;
    std::vector<std::uint8_t> shadow_;
};

VertexBuffer* unwrapped(VertexBuffer* buffer)
{
    // A null buffer makes the cast yield null and is returned as null, so unbinding a stream still
    // works. A buffer that is not wrapped passes through unchanged.
    auto* counting = dynamic_cast<CountingVertexBuffer*>(buffer);
    return counting ? counting->inner() : buffer;
}

} // namespace

uint64_t CountingFactory::allocationsInside() { return inside; }

double CountingFactory::secondsInside() { return secondsIn; }

uint64_t CountingFactory::callsInside() { return calls; }

// Switch only between calls and outside a lock and unlock pair. A bracket that opens in one mode
// and closes in another leaves depth off balance, and a lock served from the shadow bytes would be
// followed by an unlock on the backend.
void CountingFactory::setMode(Mode chosen) { mode = chosen; }

// Leaves the current sum in place; takeTally is what starts it again from a fresh Tally.
void CountingFactory::hashValues(bool on) { hashingValues = on; }

// Returns the counts since the last take and starts new ones, so one take per frame gives figures
// per frame.
CountingFactory::Tally CountingFactory::takeTally()
{
    const Tally taken = tally;
    tally = Tally{};
    return taken;
}

void CountingFactory::recordValues(bool on)
{
    recording = on;
    // Cleared on switching off as well as on, so call takeValues before recordValues(false).
    values.clear();
    // Reserves 4,194,304 bytes ahead, so logging does not allocate during a frame until the log
    // outgrows that.
    values.reserve(std::size_t(1) << 22);
}

uint64_t CountingFactory::takeValues()
{
    // A 64-bit FNV-1a hash over the log: each byte is XORed in before the multiply, so order
    // counts. An empty log returns the starting constant.
    uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : values)
        h = (h ^ b) * 0x100000001b3ull;
    // Keeps the reserved capacity and leaves recording on, ready for the next frame.
    values.clear();
    return h;
}

// Measures what an empty BackendCall costs, split into the part that lands in secondsIn and the
// part its surroundings pay. It needs Timed mode with no bracket open; in other modes nothing is
// added to secondsIn and the brackets go into the tally instead.
CountingFactory::BracketCost CountingFactory::bracketCost()
{
    constexpr int kRuns = 15;
    constexpr int kBrackets = 4000;
    // The 15 runs of 4000 brackets would add 60,000 calls to the totals, so these are saved here
    // and put back afterwards.
    const uint64_t keptAllocations = inside;
    const double keptSeconds = secondsIn;
    const uint64_t keptCalls = calls;
    std::vector<double> in, out;
    for (int r = 0; r < kRuns; ++r) {
        const double before = secondsIn;
        const double whole = bench::secondsOf([] {
            for (int i = 0; i < kBrackets; ++i)
                BackendCall call;
        }) / kBrackets;
        // If a bracket takes 100 ns as a whole and records 60 ns of it, 60 goes to the inner cost
        // and the other 40 to the outer one.
        const double span = (secondsIn - before) / kBrackets;
        in.push_back(span);
        out.push_back(whole - span);
    }
    inside = keptAllocations;
    secondsIn = keptSeconds;
    calls = keptCalls;
    // The median keeps a single disturbed run from shifting either figure.
    return {bench::spreadOf(std::move(in)).median, bench::spreadOf(std::move(out)).median};
}

Result CountingDevice::testCooperativeLevel()
{
    // Answers Ok without asking the backend while tallying, so a lost device goes unnoticed in
    // that mode.
    return frameCall([&] { return inner_->testCooperativeLevel(); });
}

Result CountingDevice::reset(PresentParameters& params)
{
    // A bare bracket, unlike frameCall, forwards in every mode. It is used where the caller needs
    // the real effect or answer, as with resets, queries and resource creation.
    BackendCall call;
    return inner_->reset(params);
}

Result CountingDevice::beginScene()
{
    return frameCall([&] { return inner_->beginScene(); });
}

Result CountingDevice::endScene()
{
    return frameCall([&] { return inner_->endScene(); });
}

Result CountingDevice::present(const Rect* source, const Rect* dest)
{
    return frameCall([&] { return inner_->present(source, dest); });
}

Result CountingDevice::getDeviceCaps(Caps& out)
{
    BackendCall call;
    return inner_->getDeviceCaps(out);
}

std::uint32_t CountingDevice::getAvailableTextureMem()
{
    BackendCall call;
    return inner_->getAvailableTextureMem();
}

Result CountingDevice::setViewport(const Viewport& viewport)
{
    // Noted before the call is made, so the log is filled in Tallied mode too. Each kind of logged
    // call has its own tag, and a new one needs an unused number or its bytes could be mistaken
    // for another call's.
    note(1, viewport);
    return frameCall([&] { return inner_->setViewport(viewport); });
}

Result CountingDevice::getViewport(Viewport& out)
{
    BackendCall call;
    return inner_->getViewport(out);
}

Result CountingDevice::clear(
    std::span<const Rect> rects, std::uint32_t flags, Color color, float z, std::uint32_t stencil)
{
    // The rectangles are left out, so clears that differ only in them log the same bytes.
    note(2, flags, color, z, stencil);
    return frameCall([&] { return inner_->clear(rects, flags, color, z, stencil); });
}

void CountingDevice::setGammaRamp(std::uint32_t swapChain, std::uint32_t flags, const GammaRamp& ramp)
{
    // The backend's setter returns nothing, so the lambda supplies the Result that frameCall
    // expects.
    frameCall([&] {
        inner_->setGammaRamp(swapChain, flags, ramp);
        return Result::Ok;
    });
}

void CountingDevice::getGammaRamp(std::uint32_t swapChain, GammaRamp& out)
{
    BackendCall call;
    return inner_->getGammaRamp(swapChain, out);
}

Result CountingDevice::setClipPlane(std::uint32_t index, const float plane[4])
{
    noteArray(3, index, plane, 4 * sizeof(float));
    return frameCall([&] { return inner_->setClipPlane(index, plane); });
}

Result CountingDevice::getClipPlane(std::uint32_t index, float plane[4])
{
    BackendCall call;
    return inner_->getClipPlane(index, plane);
}

Result CountingDevice::setRenderState(RenderState state, std::uint32_t value)
{
    // The running sum and the byte log are switched on separately, so both are fed. Their
    // numbering is separate as well: this call is kind 1 in the sum and tag 4 in the log.
    noteValue(1, uint64_t(state), value);
    note(4, state, value);
    return frameCall([&] { return inner_->setRenderState(state, value); });
}

Result CountingDevice::getRenderState(RenderState state, std::uint32_t& value)
{
    // Reads the backend's own state, which lacks any value set while tallying.
    BackendCall call;
    return inner_->getRenderState(state, value);
}

Result CountingDevice::setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value)
{
    // Sampler 2 with state 5 becomes place 517. The state must stay below 256 or it would run into
    // the sampler bits.
    noteValue(2, uint64_t(sampler) << 8 | uint64_t(state), value);
    note(5, sampler, state, value);
    return frameCall([&] { return inner_->setSamplerState(sampler, state, value); });
}

Result CountingDevice::getSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t& value)
{
    BackendCall call;
    return inner_->getSamplerState(sampler, state, value);
}

Result CountingDevice::setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    // Packed like a sampler state; kind 3 keeps equal indices and values from hashing alike.
    noteValue(3, uint64_t(stage) << 8 | uint64_t(state), value);
    note(6, stage, state, value);
    return frameCall([&] { return inner_->setTextureStageState(stage, state, value); });
}

Result CountingDevice::getTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t& value)
{
    BackendCall call;
    return inner_->getTextureStageState(stage, state, value);
}

Result CountingDevice::setTransform(TransformSlot slot, const Matrix& matrix)
{
    note(7, slot, matrix);
    // Done in every mode, even Timed, so that the draw position is already right when tallying
    // begins.
    if (slot == TransformSlot::World)
        noteWorld(matrix);
    noteMatrix(uint64_t(slot), matrix);
    return frameCall([&] { return inner_->setTransform(slot, matrix); });
}

Result CountingDevice::getTransform(TransformSlot slot, Matrix& out)
{
    BackendCall call;
    return inner_->getTransform(slot, out);
}

Result CountingDevice::setLight(std::uint32_t index, const Light& light)
{
    note(8, index, light);
    return frameCall([&] { return inner_->setLight(index, light); });
}

Result CountingDevice::getLight(std::uint32_t index, Light& out)
{
    BackendCall call;
    return inner_->getLight(index, out);
}

Result CountingDevice::lightEnable(std::uint32_t index, bool enable)
{
    // Logs six bytes: the tag, a four-byte index and a one-byte bool.
    note(9, index, enable);
    return frameCall([&] { return inner_->lightEnable(index, enable); });
}

Result CountingDevice::getLightEnable(std::uint32_t index, bool& out)
{
    BackendCall call;
    return inner_->getLightEnable(index, out);
}

Result CountingDevice::setMaterial(const Material& material)
{
    note(10, material);
    return frameCall([&] { return inner_->setMaterial(material); });
}

Result CountingDevice::getMaterial(Material& out)
{
    BackendCall call;
    return inner_->getMaterial(out);
}

Result CountingDevice::createVertexShader(std::span<const std::uint32_t> code, Ref<VertexShader>& out)
{
    BackendCall call;
    return inner_->createVertexShader(code, out);
}

Result CountingDevice::createPixelShader(std::span<const std::uint32_t> code, Ref<PixelShader>& out)
{
    BackendCall call;
    return inner_->createPixelShader(code, out);
}

Result CountingDevice::setVertexShader(VertexShader* shader)
{
    // Shader binds raise the call count but enter neither the value sum nor the log.
    return frameCall([&] { return inner_->setVertexShader(shader); });
}

Result CountingDevice::setPixelShader(PixelShader* shader)
{
    return frameCall([&] { return inner_->setPixelShader(shader); });
}

Result CountingDevice::setVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count)
{
    // The count is in registers of four floats, 16 bytes each, so a count of 3 logs 48 bytes of
    // data.
    noteArray(11, start, data, 16u * count);
    return frameCall([&] { return inner_->setVertexShaderConstantF(start, data, count); });
}

Result CountingDevice::getVertexShaderConstantF(std::uint32_t start, float* data, std::uint32_t count)
{
    BackendCall call;
    return inner_->getVertexShaderConstantF(start, data, count);
}

Result CountingDevice::setVertexShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    // Integer registers also hold four 32-bit values, hence 16 bytes each.
    noteArray(12, start, data, 16u * count);
    return frameCall([&] { return inner_->setVertexShaderConstantI(start, data, count); });
}

Result CountingDevice::getVertexShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    BackendCall call;
    return inner_->getVertexShaderConstantI(start, data, count);
}

Result CountingDevice::setVertexShaderConstantB(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    // Boolean constants take one 32-bit integer each, so a count of 3 is 12 bytes.
    noteArray(13, start, data, 4u * count);
    return frameCall([&] { return inner_->setVertexShaderConstantB(start, data, count); });
}

Result CountingDevice::getVertexShaderConstantB(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    BackendCall call;
    return inner_->getVertexShaderConstantB(start, data, count);
}

Result CountingDevice::setPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count)
{
    // A tag different from the vertex shader's 11 keeps the same constants sent to the other stage
    // distinct in the digest.
    noteArray(14, start, data, 16u * count);
    return frameCall([&] { return inner_->setPixelShaderConstantF(start, data, count); });
}

Result CountingDevice::getPixelShaderConstantF(std::uint32_t start, float* data, std::uint32_t count)
{
    BackendCall call;
    return inner_->getPixelShaderConstantF(start, data, count);
}

Result CountingDevice::setPixelShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    noteArray(15, start, data, 16u * count);
    return frameCall([&] { return inner_->setPixelShaderConstantI(start, data, count); });
}

Result CountingDevice::getPixelShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    BackendCall call;
    return inner_->getPixelShaderConstantI(start, data, count);
}

Result CountingDevice::setPixelShaderConstantB(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
{
    noteArray(16, start, data, 4u * count);
    return frameCall([&] { return inner_->setPixelShaderConstantB(start, data, count); });
}

Result CountingDevice::getPixelShaderConstantB(std::uint32_t start, std::int32_t* data, std::uint32_t count)
{
    BackendCall call;
    return inner_->getPixelShaderConstantB(start, data, count);
}

Result CountingDevice::createVertexDeclaration(std::span<const VertexElement> elements, Ref<VertexDeclaration>& out)
{
    BackendCall call;
    return inner_->createVertexDeclaration(elements, out);
}

Result CountingDevice::setVertexDeclaration(VertexDeclaration* declaration)
{
    return frameCall([&] { return inner_->setVertexDeclaration(declaration); });
}

Result CountingDevice::createVertexBuffer(
    std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool, Ref<VertexBuffer>& out)
{
    BackendCall call;
    const Result r = inner_->createVertexBuffer(length, usage, fvf, pool, out);
    // Wraps only a buffer that was really created, as the wrapper's constructor dereferences it at
    // once. The wrapper takes over the backend's reference, and because the bracket is still open
    // its construction is measured too.
    if (succeeded(r) && out)
        out = makeRef<CountingVertexBuffer>(std::move(out));
    return r;
}

Result CountingDevice::createIndexBuffer(
    std::uint32_t length, std::uint32_t usage, Format format, Pool pool, Ref<IndexBuffer>& out)
{
    BackendCall call;
    // Index buffers are handed out as the backend made them, so their locks are not counted and
    // setIndices has nothing to unwrap.
    return inner_->createIndexBuffer(length, usage, format, pool, out);
}

Result CountingDevice::setStreamSource(
    std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride)
{
    // The buffer itself is not logged, so streams that differ only in the buffer bound give equal
    // bytes.
    note(17, stream, offset, stride);
    // The backend must get the buffer it created, not the wrapper around it.
    return frameCall([&] { return inner_->setStreamSource(stream, unwrapped(buffer), offset, stride); });
}

Result CountingDevice::setIndices(IndexBuffer* buffer)
{
    return frameCall([&] { return inner_->setIndices(buffer); });
}

Result CountingDevice::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    note(18, type, startVertex, primitiveCount);
    // The primitive count is passed twice: once for the tally and once, inside the lambda, for the
    // backend.
    return drawCall(primitiveCount, [&] { return inner_->drawPrimitive(type, startVertex, primitiveCount); });
}

Result CountingDevice::drawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minIndex,
    std::uint32_t numVertices, std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    note(19, type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
    return drawCall(primitiveCount, [&] { return inner_->drawIndexedPrimitive(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount); });
}

Result CountingDevice::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
    std::uint32_t usage, Format format, Pool pool, Ref<Texture>& out)
{
    BackendCall call;
    return inner_->createTexture(width, height, levels, usage, format, pool, out);
}

Result CountingDevice::createCubeTexture(
    std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, Format format, Pool pool, Ref<CubeTexture>& out)
{
    BackendCall call;
    return inner_->createCubeTexture(edge, levels, usage, format, pool, out);
}

Result CountingDevice::setTexture(std::uint32_t stage, BaseTexture* texture)
{
    // Hashes the texture's address, so sums are comparable only while the same textures stay at
    // the same addresses.
    noteValue(5, stage, reinterpret_cast<uintptr_t>(texture));
    // Logs just whether a texture is bound, which keeps the digest independent of addresses.
    note(20, stage, texture != nullptr);
    return frameCall([&] { return inner_->setTexture(stage, texture); });
}

Result CountingDevice::createRenderTarget(std::uint32_t width, std::uint32_t height, Format format,
    MultisampleType multiSample, std::uint32_t quality, bool lockable, Ref<Surface>& out)
{
    BackendCall call;
    return inner_->createRenderTarget(width, height, format, multiSample, quality, lockable, out);
}

Result CountingDevice::createDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
    MultisampleType multiSample, std::uint32_t quality, bool discard, Ref<Surface>& out)
{
    BackendCall call;
    return inner_->createDepthStencilSurface(width, height, format, multiSample, quality, discard, out);
}

Result CountingDevice::createOffscreenPlainSurface(
    std::uint32_t width, std::uint32_t height, Format format, Pool pool, Ref<Surface>& out)
{
    BackendCall call;
    return inner_->createOffscreenPlainSurface(width, height, format, pool, out);
}

Result CountingDevice::getBackBuffer(std::uint32_t swapChain, std::uint32_t index, Surface*& out)
{
    BackendCall call;
    return inner_->getBackBuffer(swapChain, index, out);
}

Result CountingDevice::setRenderTarget(std::uint32_t index, Surface* target)
{
    return frameCall([&] { return inner_->setRenderTarget(index, target); });
}

Result CountingDevice::getRenderTarget(std::uint32_t index, Surface*& out)
{
    // Forwarded even while tallying, when setRenderTarget is not, so the answer is the last target
    // the backend really received.
    BackendCall call;
    return inner_->getRenderTarget(index, out);
}

Result CountingDevice::setDepthStencilSurface(Surface* surface)
{
    return frameCall([&] { return inner_->setDepthStencilSurface(surface); });
}

Result CountingDevice::getDepthStencilSurface(Surface*& out)
{
    BackendCall call;
    return inner_->getDepthStencilSurface(out);
}

Result CountingDevice::stretchRect(
    Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect, TextureFilter filter)
{
    return frameCall([&] { return inner_->stretchRect(source, sourceRect, dest, destRect, filter); });
}

Result CountingDevice::getRenderTargetData(Surface* renderTarget, Surface* dest)
{
    BackendCall call;
    return inner_->getRenderTargetData(renderTarget, dest);
}

Result CountingDevice::getFrontBufferData(std::uint32_t swapChain, Surface* dest)
{
    BackendCall call;
    return inner_->getFrontBufferData(swapChain, dest);
}

Result CountingDevice::updateTexture(BaseTexture* source, BaseTexture* dest)
{
    // Treated as part of the frame: while tallying no texels are copied and the destination keeps
    // its old contents.
    return frameCall([&] { return inner_->updateTexture(source, dest); });
}

std::uint32_t CountingFactory::getAdapterCount()
{
    // The factory's calls use the bare bracket in every mode, so adapter and format answers come
    // from the backend even while tallying.
    BackendCall call;
    return inner_->getAdapterCount();
}

Result CountingFactory::getAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, AdapterIdentifier& out)
{
    BackendCall call;
    return inner_->getAdapterIdentifier(adapter, flags, out);
}

std::uint32_t CountingFactory::getAdapterModeCount(std::uint32_t adapter, Format format)
{
    BackendCall call;
    return inner_->getAdapterModeCount(adapter, format);
}

Result CountingFactory::enumAdapterModes(std::uint32_t adapter, Format format, std::uint32_t index, DisplayMode& out)
{
    BackendCall call;
    return inner_->enumAdapterModes(adapter, format, index, out);
}

Result CountingFactory::getAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out)
{
    BackendCall call;
    return inner_->getAdapterDisplayMode(adapter, out);
}

Result CountingFactory::getDeviceCaps(std::uint32_t adapter, DeviceType type, Caps& out)
{
    BackendCall call;
    return inner_->getDeviceCaps(adapter, type, out);
}

Result CountingFactory::checkDeviceType(
    std::uint32_t adapter, DeviceType type, Format adapterFormat, Format backBufferFormat, bool windowed)
{
    BackendCall call;
    return inner_->checkDeviceType(adapter, type, adapterFormat, backBufferFormat, windowed);
}

Result CountingFactory::checkDeviceFormat(std::uint32_t adapter, DeviceType type, Format adapterFormat,
    std::uint32_t usage, ResourceType resourceType, Format format)
{
    BackendCall call;
    return inner_->checkDeviceFormat(adapter, type, adapterFormat, usage, resourceType, format);
}

Result CountingFactory::checkDeviceMultiSampleType(std::uint32_t adapter, DeviceType type, Format surfaceFormat,
    bool windowed, MultisampleType multiSample, std::uint32_t* qualityLevels)
{
    BackendCall call;
    return inner_->checkDeviceMultiSampleType(adapter, type, surfaceFormat, windowed, multiSample, qualityLevels);
}

Result CountingFactory::checkDepthStencilMatch(
    std::uint32_t adapter, DeviceType type, Format adapterFormat, Format renderTargetFormat, Format depthStencilFormat)
{
    BackendCall call;
    return inner_->checkDepthStencilMatch(adapter, type, adapterFormat, renderTargetFormat, depthStencilFormat);
}

Result CountingFactory::createDevice(std::uint32_t adapter, DeviceType type, void* focusWindow,
    std::uint32_t behaviorFlags, PresentParameters& params, std::unique_ptr<Device>& out)
{
    BackendCall call;
    const Result r = inner_->createDevice(adapter, type, focusWindow, behaviorFlags, params, out);
    // Tests the pointer, not the result, so a creation that leaves it null stays null. The new
    // wrapper takes ownership of the backend's device, and the result is returned unchanged.
    if (out)
        out = std::make_unique<CountingDevice>(std::move(out));
    return r;
}

} // namespace qm::gfx

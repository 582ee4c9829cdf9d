/*
 * Gathers points, lines and triangles in one dynamic vertex buffer and draws them through the
 * fixed-function pipeline. A producer calls begin, writes into the locked memory and calls end;
 * add and addQuadElements do this for their callers. Vertices with the same kind and an equivalent
 * material pile up until flush draws the range from drawn_ to written_. The flush asks for its
 * state through the cache and draw state of the current MaterialEnvironment, which draw commits
 * before the device call. After endFrame, the next begin starts again at the front of the buffer.
 */
#include "render/DynamicBatch.h"

#include "core/math/SaturatingCast.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/RenderStates.h"
#include "render/DeviceStateCache.h"
#include "render/ParticleQuadElement.h"
#include "render/QuadVertices.h"
#include "render/material/Material.h"
#include "render/material/MaterialEnvironment.h"
#include "render/material/TextureBinding.h"
#include "render/shader/ShaderSet.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qm {

namespace {

using Cache = DeviceStateCache;
using gfx::TextureOp;
namespace arg = gfx::texarg;

// Both tables are indexed by batch kind, which begin has range-checked. The division in flush
// rounds down: 7 pending line vertices give 7 / 2 = 3 lines, and the odd vertex is skipped.
constexpr int32_t kVerticesPer[] = {1, 2, 3};
constexpr gfx::PrimitiveType kPrimitiveTypes[] = {gfx::PrimitiveType::PointList, gfx::PrimitiveType::LineList,
                                                  gfx::PrimitiveType::TriangleList};

// add steps through the buffer in kStride bytes while addQuadElements steps through it as a
// BatchVertex array, so the two sizes must agree.
static_assert(sizeof(BatchVertex) == DynamicBatch::kStride);

// Null when the environment has no cache. flush checks this once; the set... helpers it calls
// dereference the result unchecked, so they must run only after that check.
Cache* stateCache()
{
    return MaterialEnvironment::current().cache;
}

gfx::Device* device()
{
    Cache* cache = stateCache();
    return cache ? cache->device() : nullptr;
}

// Writes wanted values only; nothing reaches the device until the cache is flushed. Texture
// coordinate set 0 is used at each stage, and the result goes to Current so that the next stage
// can read it.
void setStage(Cache& c, int32_t s, TextureOp colour, uint32_t a1, uint32_t a2, TextureOp alpha, uint32_t b1, uint32_t b2)
{
    c.setStageState(s, Cache::COLOROP, uint32_t(colour));
    c.setStageState(s, Cache::COLORARG1, a1);
    c.setStageState(s, Cache::COLORARG2, a2);
    c.setStageState(s, Cache::ALPHAOP, uint32_t(alpha));
    c.setStageState(s, Cache::ALPHAARG1, b1);
    c.setStageState(s, Cache::ALPHAARG2, b2);
    c.setStageState(s, Cache::TEXCOORDINDEX, 0);
    c.setStageState(s, Cache::RESULTARG, arg::Current);
}

// The fixed pipeline stops at the first stage whose colour operation is Disable, so disabling one
// stage also ends the chain for those after it.
void disableStage(Cache& c, int32_t s)
{
    c.setStageState(s, Cache::COLOROP, uint32_t(TextureOp::Disable));
    c.setStageState(s, Cache::ALPHAOP, uint32_t(TextureOp::Disable));
    c.setStageState(s, Cache::TEXCOORDINDEX, 0);
    c.setStageState(s, Cache::RESULTARG, arg::Current);
}

// Clears the applied mark only on a real change, so a value that is already applied is not applied
// again.
void writeDraw(int32_t& field, bool& applied, int32_t value)
{
    if (field != value) {
        field = value;
        applied = false;
    }
}

uint32_t channel(float v)
{
    return unitByte(v);
}

bool generalQuads = false;

gfx::Vector3 scale(gfx::Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
gfx::Vector3 row(const gfx::Matrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

} // namespace

// Pending vertices are dropped undrawn, and all flags but kRestart are cleared. begin calls this
// when there is no buffer, so mode flags set before that moment are lost too. capacity_ stays 0
// unless the device creates the buffer.
bool DynamicBatch::create(int32_t capacity)
{
    flags_ &= kRestart;
    written_ = drawn_ = 0;
    kind_ = None;
    material_ = nullptr;
    releaseBuffer();
    gfx::Device* d = device();
    if (!d || capacity <= 0)
        return false;
    if (gfx::failed(d->createVertexBuffer(uint32_t(capacity) * kStride, gfx::usage::WriteOnly | gfx::usage::Dynamic,
                                          0, gfx::Pool::Default, buffer_)))
        return false;
    capacity_ = capacity;
    return true;
}

// Unlocks first, because a begin may still be waiting for its end. The counters and the pending
// kind are left alone; create clears them itself.
void DynamicBatch::releaseBuffer()
{
    if (buffer_ && locked_)
        buffer_->unlock();
    locked_ = false;
    buffer_.reset();
    capacity_ = 0;
}

// Drops pending vertices without drawing them; the buffer, its capacity and the flags stay.
void DynamicBatch::reset()
{
    written_ = drawn_ = 0;
    kind_ = None;
    material_ = nullptr;
}

void DynamicBatch::endFrame()
{
    flush();
    flags_ |= kRestart;
}

bool DynamicBatch::add(int32_t kind, const float* uvs, const float* positions, const float* normals,
                       int32_t vertexCount, const uint32_t* colours, int32_t colourCount, Material* material)
{
    if (!positions || !colours || colourCount < 1)
        return false;
    auto* out = static_cast<uint8_t*>(begin(kind, vertexCount, material));
    if (!out)
        return false;
    for (int32_t i = 0; i < vertexCount; ++i) {
        uint8_t* v = out + size_t(i) * kStride;
        std::memcpy(v + offsetof(BatchVertex, position), positions + 3 * i, 12);
        if (normals)
            std::memcpy(v + offsetof(BatchVertex, normal), normals + 3 * i, 12);
        // The last colour repeats when there are fewer colours than vertices: with 3 colours and 6
        // vertices, vertices 2 to 5 use colours[2]. Missing normals or uvs leave those bytes of
        // the buffer unwritten.
        const uint32_t colour = colours[std::min(i, colourCount - 1)];
        std::memcpy(v + offsetof(BatchVertex, colour), &colour, 4);
        if (uvs)
            std::memcpy(v + offsetof(BatchVertex, uv), uvs + 2 * i, 8);
    }
    end(kind, vertexCount, material);
    return true;
}

// Returns room for vertexCount vertices with the buffer left locked, so each success must be
// followed by end. A request above the whole capacity fails at once, since even a restart could
// not hold it.
void* DynamicBatch::begin(int32_t kind, int32_t vertexCount, Material* material)
{
    if (!buffer_ && !create(kCapacity))
        return nullptr;
    if (vertexCount > capacity_ || vertexCount < 0 || kind < Points || kind > Triangles)
        return nullptr;
    // Only pending vertices share a draw; once drawn, the material they used may be gone.
    const bool pending = kind_ != None;
    // Two null materials count as equal; a null and a real one do not, and force a restart while
    // vertices are pending.
    const bool equivalent = !pending || material == material_ ||
                            (material && material_ && material->sameState(*material_));
    bool restart = false;
    // With capacity 1000 and 990 written, 6 more vertices are appended at 990, but 12 do not fit:
    // the pending ones are drawn and writing restarts at 0. If that flush fails, the counters and
    // kRestart stay as they were.
    if ((pending && kind_ != kind) || (flags_ & kRestart) || !equivalent || capacity_ - written_ < vertexCount) {
        if (!flush())
            return nullptr;
        flags_ &= ~kRestart;
        written_ = drawn_ = 0;
        restart = true;
    }
    void* data = nullptr;
    const uint32_t offset = uint32_t(written_) * kStride;
    // Discard lets the driver hand out fresh memory while earlier draws still read the old
    // contents. NoOverwrite promises to leave earlier vertices alone, which holds because offset
    // starts after the last written one.
    if (gfx::failed(buffer_->lock(offset, uint32_t(vertexCount) * kStride, data,
                                  restart ? gfx::lock::Discard : gfx::lock::NoOverwrite)) || !data)
        return nullptr;
    locked_ = true;
    return data;
}

// vertexCount may be less than was locked: the next begin starts at written_, so the unused tail
// is reused. Setting kind_ is what makes the vertices pending.
void DynamicBatch::end(int32_t kind, int32_t vertexCount, Material* material)
{
    written_ += vertexCount;
    buffer_->unlock();
    locked_ = false;
    material_ = material;
    kind_ = kind;
}

// Draws the pending vertices; with none, succeeds without touching any state. If there is no cache
// or the stream cannot be bound, the vertices stay pending.
bool DynamicBatch::flush()
{
    if (kind_ == None || drawn_ == written_)
        return true;
    Cache* cache = stateCache();
    const MaterialEnvironment& env = MaterialEnvironment::current();
    if (!cache || !cache->setStreamSource(buffer_.get(), kStreamKind, kStride))
        return false;
    if (env.shaders)
        env.shaders->unbindShaders();
    // The order matters, as later steps overwrite earlier ones: setLitLights replaces the
    // material, LIGHTING and blend mode chosen before it, and the two-pass modes replace those of
    // setDrawState.
    setFixedStages(material_);
    setLighting();
    if (!(flags_ & kKeepTransforms))
        setTransforms();
    setDrawState(material_);
    if (flags_ & kLit)
        setLitLights();
    if (flags_ & kSolid)
        cache->setRenderState(Cache::FILLMODE, uint32_t(gfx::FillMode::Solid));
    if (flags_ & kTwoPasses) {
        writeDraw(env.shaders->drawState().cullMode, env.shaders->drawState().cullApplied, 1);
        writeDraw(env.shaders->drawState().blendMode, env.shaders->drawState().blendApplied, 3);
    }
    const int32_t primitives = (written_ - drawn_) / kVerticesPer[kind_];
    bool ok = draw(primitives);
    if (flags_ & kTwoPasses) {
        if (env.shaders) {
            ShaderDrawState& s = env.shaders->drawState();
            writeDraw(s.cullMode, s.cullApplied, 2);
            writeDraw(s.blendMode, s.blendApplied, 2);
        }
        // The second pass takes its alpha from the factor, 0x80 / 0xFF or about 0.5, instead of
        // texture and vertex. With a material, stage 1 as set above multiplies by the factor
        // again, giving about 0.25.
        cache->setRenderState(Cache::TEXTUREFACTOR, 0x80FFFFFFu);
        cache->setStageState(0, Cache::ALPHAOP, uint32_t(TextureOp::SelectArg1));
        cache->setStageState(0, Cache::ALPHAARG1, arg::TFactor);
        // draw stands first so that the second pass runs even when the first failed; ok still
        // reports either failure.
        ok = draw(primitives) && ok;
    }
    // Vertices count as drawn even if the device refused them, so they are not retried. kind_ is
    // cleared only now because draw needs it to pick the primitive type.
    drawn_ = written_;
    kind_ = None;
    material_ = nullptr;
    // Takes back the two values setLighting set to 1. Other states, such as FILLMODE, AMBIENT and
    // TEXTUREFACTOR, keep what this flush wrote.
    cache->setRenderState(Cache::COLORVERTEX, 0);
    cache->setRenderState(Cache::AMBIENTMATERIALSOURCE, 0);
    return ok;
}

bool DynamicBatch::draw(int32_t primitives)
{
    gfx::Device* d = device();
    if (!d)
        return false;
    MaterialEnvironment::current().commitDraw();
    return !gfx::failed(d->drawPrimitive(kPrimitiveTypes[kind_], uint32_t(drawn_), uint32_t(primitives)));
}

// Without a material the vertex colour passes straight through. With one, stage 0 multiplies
// texture by vertex colour and stage 1 multiplies by twice the factor, so an ambient of 0.5 leaves
// the colour about unchanged. The stages are written after bind so that these values stand.
void DynamicBatch::setFixedStages(Material* material)
{
    Cache& c = *stateCache();
    if (!material) {
        setStage(c, 0, TextureOp::SelectArg1, arg::Diffuse, arg::Current, TextureOp::SelectArg1, arg::Diffuse,
                 arg::Current);
        disableStage(c, 1);
        return;
    }
    material->bind(nullptr);
    TextureBinding::bind(material->slot(Material::Diffuse), 0, material->textureClass(Material::Diffuse), false);
    setStage(c, 0, TextureOp::Modulate, arg::Texture, arg::Diffuse, TextureOp::Modulate, arg::Texture, arg::Diffuse);
    c.setStageState(0, Cache::TEXTURETRANSFORMFLAGS, 0);
    setStage(c, 1, TextureOp::Modulate2x, arg::Current, arg::TFactor, TextureOp::Modulate, arg::Current,
             arg::TFactor);
    disableStage(c, 2);
    // ambient is a reference: the clamp to 1 and the opacity put in its fourth component remain
    // there after the flush.
    auto& ambient = material->color(Material::Ambient);
    for (int i = 0; i < 3; ++i)
        ambient[size_t(i)] = std::min(ambient[size_t(i)], 1.0f);
    const float opacity = std::min(material->opacityCopy(), 1.0f);
    ambient[3] = opacity;
    c.setRenderState(Cache::TEXTUREFACTOR, channel(opacity) << 24 | packColorRGB(ambient[0], ambient[1], ambient[2]));
}

void DynamicBatch::setLighting()
{
    Cache& c = *stateCache();
    gfx::Material none;
    c.setMaterial(none);
    c.setRenderState(Cache::AMBIENTMATERIALSOURCE, 1);
    gfx::Light light;
    light.type = gfx::LightType::Directional;
    light.position = {0.0f, 1000.0f, 0.0f};
    light.direction = {0.0f, -1.0f, 0.0f};
    light.range = 2000.0f;
    c.setLight(0, light);
    // Light switches go straight to the device, not through a cache flush, so lightEnabled must be
    // updated with each call or later comparisons would go wrong.
    if (gfx::Device* d = c.device()) {
        for (int32_t i = 0; i < Cache::kLights; ++i) {
            const bool wanted = i == 0;
            if (c.lightEnabled(i) != wanted) {
                d->lightEnable(uint32_t(i), wanted);
                c.lightEnabled(i) = wanted;
            }
        }
    }
    c.setRenderState(Cache::LIGHTING, 0);
    c.setRenderState(Cache::COLORVERTEX, 1);
    c.setRenderState(Cache::FILLMODE, uint32_t(gfx::FillMode::Solid));
    c.setRenderState(Cache::AMBIENT, 0xFFFFFFFFu);
}

void DynamicBatch::setTransforms()
{
    Cache& c = *stateCache();
    const MaterialEnvironment& env = MaterialEnvironment::current();
    // A null matrix means identity, so positions are taken as world space. Without a camera, view
    // and projection are identity too, and positions are then read as clip-space coordinates.
    c.setTransform(Cache::WORLD, nullptr);
    if (env.shaders && env.hasCamera) {
        c.setTransform(Cache::VIEW, &env.shaders->engineValues().view);
        c.setTransform(Cache::PROJECTION, &env.shaders->engineValues().projection);
    } else {
        c.setTransform(Cache::VIEW, nullptr);
        c.setTransform(Cache::PROJECTION, nullptr);
    }
}

void DynamicBatch::setDrawState(Material* material)
{
    ShaderSet* set = MaterialEnvironment::current().shaders;
    if (!set)
        return;
    ShaderDrawState& s = set->drawState();
    writeDraw(s.cullMode, s.cullApplied, 0);
    // A material keeps its own alpha test, blend, fog and depth modes; only the cull mode is
    // forced.
    if (material)
        return;
    writeDraw(s.alphaTest, s.alphaTestApplied, 0);
    writeDraw(s.blendMode, s.blendApplied, 2);
    s.fogMode = 0;
    writeDraw(s.depthFunction, s.depthApplied, (flags_ & kDepthAlways) ? 1 : 6);
    // When several blend flags are set the last test wins: 5 over 8, and 8 over 10.
    if (flags_ & kBlend10)
        writeDraw(s.blendMode, s.blendApplied, 10);
    if (flags_ & kBlend8)
        writeDraw(s.blendMode, s.blendApplied, 8);
    if (flags_ & kBlend5)
        writeDraw(s.blendMode, s.blendApplied, 5);
}

// Must follow setLighting, which leaves only light 0 on and LIGHTING at 0; this turns on lights 0
// to 2 and LIGHTING.
void DynamicBatch::setLitLights()
{
    Cache& c = *stateCache();
    gfx::Material lit;
    lit.diffuse = {0.5f, 0.5f, 0.5f, 0.8f};
    lit.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    c.setMaterial(lit);
    if (ShaderSet* set = MaterialEnvironment::current().shaders)
        writeDraw(set->drawState().blendMode, set->drawState().blendApplied, 3);
    if (!litLightsFilled_) {
        // Filled once, at the first lit flush, from the camera's view pose.
        const MaterialEnvironment& env = MaterialEnvironment::current();
        gfx::Matrix view = gfx::Matrix::identity();
        if (env.hasCamera && env.shaders)
            view = env.shaders->engineValues().view;
        // An identity camera view gives directions (0, 0, -1), (1, 0, 0) and (0, 1, 0). Later
        // camera moves do not change the stored lights.
        const gfx::Vector3 directions[3] = {env.hasCamera ? scale(row(view, 2), -1.0f) : gfx::Vector3{0, 0, 1},
                                            row(view, 0), row(view, 1)};
        const float diffuse[3] = {0.1f, 0.25f, 0.1f};
        for (int i = 0; i < 3; ++i) {
            gfx::Light& l = litLights_[size_t(i)];
            l = gfx::Light{};
            l.type = gfx::LightType::Directional;
            l.diffuse = {diffuse[i], diffuse[i], diffuse[i], 0.0f};
            l.range = 2000.0f;
            l.attenuation0 = 1.0f;
            l.position = row(view, 3);
            l.direction = directions[i];
        }
        litLightsFilled_ = true;
    }
    for (int32_t i = 0; i < 3; ++i) {
        c.setLight(i, litLights_[size_t(i)]);
        if (!c.lightEnabled(i)) {
            if (gfx::Device* d = c.device())
                d->lightEnable(uint32_t(i), true);
            c.lightEnabled(i) = true;
        }
    }
    c.setRenderState(Cache::LIGHTING, 1);
}

// The switch is shared by all batches, and addQuadElements reads it on each call.
void DynamicBatch::setGeneralPath(bool general)
{
    generalQuads = general;
}

bool DynamicBatch::addQuadElements(std::span<ParticleQuadElement> elements, Material* material, int32_t orientation,
                                   bool overlay)
{
    // Kinds without a quad draw nothing; the others, six vertices a used element, written
    // straight into the locked buffer (their normals left as they were). No quad to draw
    // leaves the pending draw as it was.
    if (orientation < 0 || orientation > 5 ||
        std::none_of(elements.begin(), elements.end(), [](const auto& e) { return e.used != 0; }))
        return false;
    // With room for a quad of every element whether or not the batch restarts, the used ones
    // are counted as they are written: the same flushes as for their exact count. Else they
    // are counted first.
    const int64_t size = int64_t(elements.size());
    // With capacity 600 and 540 written, 10 elements need 60 vertices and fit, while 11 need 66
    // and are counted first. Without a buffer they are counted too, and begin then creates one.
    const bool roomForAll = buffer_ && 6 * size <= ((flags_ & kRestart) ? capacity_ : capacity_ - written_);
    const int64_t used = roomForAll ? size : countUsedQuads(elements);
    // begin takes a 32-bit vertex count, so at most 357913941 quads pass.
    if (6 * used > INT32_MAX)
        return false;
    const MaterialEnvironment& env = MaterialEnvironment::current();
    gfx::Matrix m = gfx::Matrix::identity();
    if (!overlay && env.shaders)
        m = env.shaders->engineValues().viewInverse;
    auto* out = static_cast<BatchVertex*>(begin(Triangles, int32_t(6 * used), material));
    if (!out)
        return false;
    const int64_t written = generalQuads ? writeQuadVerticesPlain(elements, orientation, overlay, m, out)
                                         : writeQuadVertices(elements, orientation, overlay, m, out);
    // Commits the quads really written, which can be fewer than the room locked for every element.
    end(Triangles, int32_t(6 * written), material);
    return true;
}

} // namespace qm

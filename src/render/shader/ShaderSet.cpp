/*
 * Owns the numbered shaders and the variant groups, loads them from one package and puts the
 * current vertex and pixel pair on the device. Loading runs a vertex pass and then a pixel pass,
 * each selecting the profile that forms the package keys. Setting a shader only records it;
 * commit() sends the draw state, creates missing device objects and uploads constants.
 * resetFrame() starts a frame by forgetting the current pair and refreshing the shared engine
 * values. Device access goes through a state cache that may be absent, so it is tested before use.
 */
#include "render/shader/ShaderSet.h"

#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "platform/gfx/Device.h"
#include "render/ResourceContainer.h"
#include "render/DeviceStateCache.h"
#include "render/shader/MultyShaderDeph.h"
#include "render/shader/MultyShaderDynamic20.h"
#include "render/shader/MultyShaderParticle20.h"
#include "render/shader/MultyShaderVertexDebug.h"
#include "render/shader/MultyShaderWater20.h"
#include "render/shader/MultyShaderWaterNorm20.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderNameTable.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr const char* kVertexProfiles[] = {"vs_2_0", "vs_2_a", "vs_3_0"};
constexpr const char* kPixelProfiles[] = {"ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};
constexpr const char* kVendors[] = {"VENDOR_ATI", "VENDOR_NVIDIA"};
constexpr const char* kCards[] = {"CARD_STUFF", "CARD_LOW", "CARD_DEFAULT", "CARD_EXPENSIVE"};

// Outside both profile tables: the index of the kind not being loaded takes part only in
// key tests, never in a key.
constexpr int32_t kUnusedVertexProfile = 4;
// Since neither unused index selects a profile, fullName fails for an entry of the kind that is
// not being loaded.
constexpr int32_t kUnusedPixelProfile = 5;

template <size_t N>
const char* pick(const char* const (&table)[N], int32_t index)
{
    // The array size comes from the template, so each table is checked against its own length and
    // any other index gives null.
    return index >= 0 && size_t(index) < N ? table[index] : nullptr;
}

} // namespace

ShaderSet::ShaderSet(AppPaths& paths)
    : paths_(paths),
      package_(std::make_unique<ResourceContainer>(paths, kContainerName, kContainerNumber)),
      mapper_(std::make_unique<ShaderVariablesMapper>())
{
    // Every number gets an entry, unused ones too, so a number can index the vector directly.
    // Entries keep a reference to this set, which therefore must not move.
    for (int32_t i = 0; i < ShaderNameTable::kPixelCount; ++i)
        pixel_.push_back(std::make_unique<ShaderEntry>(*this));
    for (int32_t i = 0; i < ShaderNameTable::kVertexCount; ++i)
        vertex_.push_back(std::make_unique<ShaderEntry>(*this));
    water20_ = std::make_unique<MultyShaderWater20>(*this);
    waterNorm20_ = std::make_unique<MultyShaderWaterNorm20>(*this);
    dynamic20_ = std::make_unique<MultyShaderDynamic20>(*this);
    particle20_ = std::make_unique<MultyShaderParticle20>(*this);
    vertexDebug_ = std::make_unique<MultyShaderVertexDebug>(*this);
    deph_ = std::make_unique<MultyShaderDeph>(*this);
}

ShaderSet::~ShaderSet()
{
    // Does nothing unless a load was completed; what a partial load made is freed by the entries'
    // own destructors below.
    release();
    // Entries reach back into the set when they go: they go while it is whole.
    deph_.reset();
    vertexDebug_.reset();
    particle20_.reset();
    dynamic20_.reset();
    waterNorm20_.reset();
    water20_.reset();
    vertex_.clear();
    pixel_.clear();
}

const char* ShaderSet::vertexProfile(int32_t index)
{
    return pick(kVertexProfiles, index);
}

const char* ShaderSet::pixelProfile(int32_t index)
{
    return pick(kPixelProfiles, index);
}

const char* ShaderSet::profileOf(int32_t kind) const
{
    // The numbers match ShaderEntry::Vertex and ShaderEntry::Pixel.
    return kind == 0 ? vertexProfile(vertexProfile_) : (kind == 1 ? pixelProfile(pixelProfile_) : nullptr);
}

// Each load pass goes through the groups in this order.
std::vector<MultyShader*> ShaderSet::multyShaders() const
{
    return {dynamic20_.get(), water20_.get(), waterNorm20_.get(), vertexDebug_.get(), deph_.get(),
            particle20_.get()};
}

void ShaderSet::setBaseDefines()
{
    // Starts from an empty list so that a repeated load does not add the definitions twice.
    defines_.clear();
    defines_.add("GAME_ENGINE_COMPILATION");
    defines_.add(pick(kVendors, vendor_));
    defines_.add(pick(kCards, cardClass_));
    defines_.add("MAX_BONES", "%i", engineValues_.boneLimit);
    defines_.add("MAX_PARTICLES", "%i", engineValues_.particleLimit);
    defines_.add("VERTEX_SHADER_SOURCE");
}

void ShaderSet::beginLoadPass(int32_t kind)
{
    loadKind_ = kind;
    vertexProfile_ = kind == LoadVertex ? 0 : kUnusedVertexProfile;
    pixelProfile_ = kind == LoadVertex ? kUnusedPixelProfile : 0;
}

bool ShaderSet::load()
{
    // The fixed pipeline needs no package, so this succeeds without reading anything.
    if (fixedFunction_)
        return true;
    // Set before setBaseDefines, which copies both limits into the definitions.
    engineValues_.boneLimit = kBoneLimit;
    engineValues_.particleLimit = kParticleLimit;
    setBaseDefines();
    shaderCounter_ = 0;
    // Names and source ids have to be in place before the passes, which build package keys from
    // them.
    for (int32_t i = 0; i < ShaderNameTable::kVertexCount; ++i)
        vertex_[size_t(i)]->initVertex(i, nullptr, false);
    for (int32_t i = 0; i < ShaderNameTable::kPixelCount; ++i)
        pixel_[size_t(i)]->initPixel(i, nullptr, false);

    setPackageName();
    const auto readStart = std::chrono::steady_clock::now();
    const bool read = package_->load();
    packageReadTime_ = std::chrono::steady_clock::now() - readStart;
    if (!read)
        return Log::systemError("Fail to load shaders data package at [%s]", package_->path().c_str());
    // If the vertex pass fails, the pixel pass is not started. loaded_ is set only after both
    // succeed.
    if (!loadPass(LoadVertex) || !loadPass(LoadPixel))
        return false;
    loaded_ = true;
    return true;
}

void ShaderSet::setPackageName()
{
    // The number is padded to four digits, so 7 would give "shaders.0007".
    paths_.setSlotFormatted(AppPaths::kShaderPackageName, "shaders.%04d", kPackageNumber);
}

void ShaderSet::prefetchPackage()
{
    // Once a load has been tried there is nothing left to read ahead. The name is set here as
    // well, because load() has not yet done so.
    if (loadTried_)
        return;
    setPackageName();
    package_->prefetch();
}

bool ShaderSet::loadPass(int32_t kind)
{
    // Selects the profile first, since each key looked up below begins with it.
    beginLoadPass(kind);
    for (MultyShader* multy : multyShaders())
        if (!multy->loadVariants())
            return false;
    const int32_t count = kind == LoadVertex ? kFixedVertexCount : kFixedPixelCount;
    for (int32_t i = 0; i < count; ++i) {
        ShaderEntry& entry = kind == LoadVertex ? *vertex_[size_t(i)] : *pixel_[size_t(i)];
        // With no model given, an entry that has a source but is missing from the package fails
        // the whole load.
        if (!entry.load(0, 0))
            return false;
        // Entries without a source are counted too, because their load succeeds.
        ++shaderCounter_;
    }
    return true;
}

void ShaderSet::release()
{
    if (!loaded_)
        return;
    // The current pair must not go on pointing at entries whose contents are about to be released.
    forgetCurrent();
    for (int32_t i = 0; i < kFixedVertexCount; ++i)
        vertex_[size_t(i)]->release();
    for (int32_t i = 0; i < kFixedPixelCount; ++i)
        pixel_[size_t(i)]->release();
    for (MultyShader* multy : multyShaders())
        multy->releaseVariants();
    defines_.clear();
    package_->clear();
    loaded_ = false;
}

// Also after a load that stopped part way: what it made may have reached the device.
void ShaderSet::releaseDeviceObjects()
{
    for (int32_t i = 0; i < kFixedPixelCount; ++i)
        pixel_[size_t(i)]->releaseDeviceShader();
    for (int32_t i = 0; i < kFixedVertexCount; ++i)
        vertex_[size_t(i)]->releaseDeviceShader();
    for (MultyShader* multy : {static_cast<MultyShader*>(dynamic20_.get()), static_cast<MultyShader*>(water20_.get()),
                               static_cast<MultyShader*>(waterNorm20_.get()), static_cast<MultyShader*>(particle20_.get()),
                               static_cast<MultyShader*>(vertexDebug_.get()), static_cast<MultyShader*>(deph_.get())})
        multy->releaseDeviceObjects();
}

gfx::Device* ShaderSet::device() const
{
    return cache_ ? cache_->device() : nullptr;
}

bool ShaderSet::initForDevice(DeviceStateCache& cache, bool fixedFunction)
{
    // Done on every call, so a later device's cache is taken over even though nothing is loaded
    // again.
    setStateCache(&cache);
    // Loaded once, with the first device; later devices re-create the objects on first use.
    if (loadTried_)
        return loaded_;
    // Set before loading, so a failed load is not repeated for the next device.
    loadTried_ = true;
    setFixedFunction(fixedFunction);
    return load();
}

void ShaderSet::commit()
{
    applyDrawState();
    applyCurrentShaders();
}

// Writes each transform back with the value it already has. It is used wherever the vertex shader
// is taken off, when the device works from these transforms again.
void ShaderSet::resendTransforms(DeviceStateCache& cache)
{
    for (int32_t slot = 0; slot < DeviceStateCache::kTransforms; ++slot) {
        const gfx::Matrix m = cache.transform(slot);
        cache.setTransform(slot, &m);
    }
}

void ShaderSet::forgetCurrent()
{
    currentVertex_ = nullptr;
    currentPixel_ = nullptr;
}

bool ShaderSet::resetFrame()
{
    // With no current entry, the next shader set counts as a change. It is bound again and gets
    // all its constants, even if it was the last one used in the previous frame.
    forgetCurrent();
    drawState_.resetFrame();
    refreshEngineValues();
    return true;
}

void ShaderSet::unbindShaders()
{
    forgetCurrent();
    if (!cache_)
        return;
    resendTransforms(*cache_);
    if (cache_->currentVertexShader())
        cache_->setVertexShader(nullptr);
    if (cache_->currentPixelShader()) {
        if (gfx::Device* device = cache_->device())
            device->setPixelShader(nullptr);
        cache_->notePixelShader(nullptr);
    }
}

// An entry that becomes current loses its Bound mark, because another shader may have changed the
// constant registers since it was last used. Going from A to B and back to A therefore uploads all
// of A's constants again, while setting A twice in a row keeps the mark.
void ShaderSet::makeCurrent(ShaderEntry* vertex, ShaderEntry* pixel)
{
    if (vertex && vertex != currentVertex_)
        vertex->clearBound();
    if (pixel && pixel != currentPixel_)
        pixel->clearBound();
    currentVertex_ = vertex;
    currentPixel_ = pixel;
}

void ShaderSet::setVertexShader(int32_t number)
{
    if (number < 0 || number >= ShaderNameTable::kVertexCount)
        return;
    // Only the vertex half changes; the pixel entry is passed through and keeps its mark.
    makeCurrent(vertex_[size_t(number)].get(), currentPixel_);
}

void ShaderSet::setPixelShader(int32_t number)
{
    if (number < 0 || number >= ShaderNameTable::kPixelCount)
        return;
    makeCurrent(currentVertex_, pixel_[size_t(number)].get());
}

void ShaderSet::applyDrawState()
{
    if (cache_)
        drawState_.apply(*cache_);
}

void ShaderSet::applyCurrentShaders()
{
    // Both halves are needed: with only one set, neither is applied.
    if (!currentVertex_ || !currentPixel_)
        return;
    applyEntry(*currentVertex_);
    applyEntry(*currentPixel_);
}

void ShaderSet::applyEntry(ShaderEntry& entry)
{
    if (!(entry.flags() & ShaderEntry::Ready))
        return;
    // The device object is made at the first draw that needs it. A failure clears Ready, so later
    // draws stop at the test above.
    if (!(entry.flags() & ShaderEntry::Created) && !entry.createDeviceShader())
        return;
    // Read after the creation step, which clears the mark. An entry already bound uploads only
    // changed constants; a newly current one uploads all of them.
    const bool bound = entry.flags() & ShaderEntry::Bound;
    entry.uploadConstants(bound);
    if (bound || !cache_)
        return;
    if (entry.kind() == ShaderEntry::Vertex) {
        cache_->setVertexShader(entry.vertexShader());
    } else if (cache_->currentPixelShader() != entry.pixelShader()) {
        if (gfx::Device* device = cache_->device())
            device->setPixelShader(entry.pixelShader());
        cache_->notePixelShader(entry.pixelShader());
    }
    entry.setBound();
}

void ShaderSet::refreshEngineValues()
{
    // The vertex shader comes off before the frame's new view and projection are written below.
    if (cache_ && cache_->currentVertexShader()) {
        cache_->setVertexShader(nullptr);
        resendTransforms(*cache_);
    }
    // Without a callback the defaults apply: a cycle of 0 and no camera.
    const ShaderFrameInputs in = frameInputs_ ? frameInputs_() : ShaderFrameInputs{};
    ShaderEngineValues& v = engineValues_;
    v.time = in.timeCycle;
    v.timeSquared = in.timeCycle * in.timeCycle;
    // A cycle of 0 (before the clock first steps) has no reciprocal; shaders get 0, never inf.
    v.timeInverse = in.timeCycle != 0.0f ? 1.0f / in.timeCycle : 0.0f;
    // Without a camera the matrices of the last frame that had one stay in force, and they are
    // still sent to the cache below.
    if (in.hasCamera) {
        v.view = in.view;
        v.viewInverse = in.viewInverse;
        v.projection = in.projection;
        v.viewProjection = in.viewProjection;
    }
    if (cache_) {
        cache_->setTransform(DeviceStateCache::VIEW, &v.view);
        cache_->setTransform(DeviceStateCache::PROJECTION, &v.projection);
    }
    // The basis rows also keep their earlier values when there is no camera.
    if (!in.hasCamera)
        return;
    for (float* basis : {v.eyeBasis, v.floorBasis, v.upBasis})
        std::fill(basis, basis + 12, 0.0f);
    // Copies three columns of the view's first two rows to floats 0..2 and 4..6; floats 3 and 7
    // stay 0.
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 3; ++c)
            v.eyeBasis[row * 4 + c] = v.view.m[row][c];
    // Rows of four floats, as the particle shaders read them.
    v.floorBasis[0] = 1.0f;
    // Index 6 is the third float of the second row, so the floor rows are (1, 0, 0) and (0, 0, 1),
    // the X and Z axes.
    v.floorBasis[6] = 1.0f;
    const gfx::Vector3 d = in.direction;
    // The height of the direction is ignored. For x = 3 and z = 4 the length is 5 and the first
    // row becomes (-0.8, 0, 0.6), at right angles to the direction on the ground plane.
    const float length = std::sqrt(d.z * d.z + d.x * d.x);
    // A camera looking straight up or down has length 0; the test avoids the division and leaves
    // the first row at zero.
    if (length > 0.0f) {
        v.upBasis[0] = -d.z / length;
        v.upBasis[2] = d.x / length;
    }
    // The second row is always the Y axis (0, 1, 0), so these particles stay upright.
    v.upBasis[5] = 1.0f;
}

} // namespace qm

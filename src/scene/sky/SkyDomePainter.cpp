/*
 * Draws the sky dome around the camera, either with a vertex and pixel shader pair or with
 * fixed-function texture stages. Both ways read the device cache and shaders from the current
 * MaterialEnvironment, place the dome by a translation to the camera, set up textures, colours and
 * fog, and finish in drawDome. The shader way makes one draw, while the fixed way makes one for
 * each pass that has a texture. Draw states are filled in before drawDome, because the commit runs
 * inside the dome's draw.
 */
#include "scene/sky/SkyDomePainter.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/RenderStates.h"
#include "render/DeviceStateCache.h"
#include "render/material/MaterialEnvironment.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderNameTable.h"
#include "render/shader/ShaderSet.h"
#include "render/shader/VertexDataMatrix.h"
#include "render/texture/TextureHandle.h"
#include "scene/PaintTexture.h"
#include "scene/sky/SkyDome.h"

#include <bit>

namespace qm {

namespace {

using Cache = DeviceStateCache;
namespace arg = gfx::texarg;

constexpr int32_t kLessEqual = 6;
constexpr int32_t kFogExp2 = 3;

gfx::Matrix translation(const Vector3& at)
{
    gfx::Matrix m = gfx::Matrix::identity();
    // Row vectors are used, so the offset sits in the last row.
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

// A two-coordinate texture transform: (u, v, 1, 0) scaled, then offset.
gfx::Matrix textureMatrix(const std::array<float, 3>& scaleAndOffset)
{
    gfx::Matrix m = gfx::Matrix::identity();
    m.m[0][0] = scaleAndOffset[0];
    m.m[1][1] = scaleAndOffset[0];
    // The offset goes in the third row, which the constant 1 multiplies. With scale 2 and offset
    // (0.1, 0.2), the point (0.5, 0.25) becomes (1.1, 0.7).
    m.m[2][0] = scaleAndOffset[1];
    m.m[2][1] = scaleAndOffset[2];
    return m;
}

void setVector(ShaderEntry* entry, int32_t variable, const std::array<float, 4>& v)
{
    // A shader that lacks the variable has no binder, and the value is then dropped without an
    // error. One caller can thus serve shaders with different variables.
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->set4(v[0], v[1], v[2], v[3]);
}

void setMatrix(ShaderEntry* entry, int32_t variable, int32_t mode, const gfx::Matrix& m)
{
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->setMatrix(mode, &m.m[0][0]);
}

// The sampler register of a pixel shader's texture variable; -1 when the shader has none.
int32_t samplerStage(ShaderEntry& pixel, int32_t variable)
{
    VertexData* b = pixel.binder(variable);
    return b ? b->registers()[0] : -1;
}

// Depth test less-or-equal with writes, no blending, alpha test or culling, and the sky's
// exponential-squared fog.
void setDrawStates(ShaderDrawState& s, float fogDensity, const Vector3& fogColour)
{
    s.blendMode = 0;
    s.alphaTest = 0;
    s.cullMode = 0;
    s.depthFunction = kLessEqual;
    s.fogMode = kFogExp2;
    // Exponential fog has no start distance, so this field carries the density.
    s.fogStart = fogDensity;
    s.fogColor[0] = fogColour.x;
    s.fogColor[1] = fogColour.y;
    s.fogColor[2] = fogColour.z;
    // Clearing these marks records that the new values have not yet been put on the device.
    s.blendApplied = s.alphaTestApplied = s.cullApplied = s.depthApplied = false;
}

uint32_t packedFactor(const Vector3& c)
{
    // Sky colours may go up to 10 but a packed channel ends at 1, so (10, 0.5, 1) is packed as (1,
    // 0.5, 1). Alpha is always full.
    return 0xFF000000u | packColorRGB(std::min(c.x, 1.0f), std::min(c.y, 1.0f), std::min(c.z, 1.0f));
}

void stage(Cache& cache, int32_t s, gfx::TextureOp op, uint32_t arg1, uint32_t arg2, uint32_t result)
{
    cache.setStageState(s, Cache::COLOROP, uint32_t(op));
    cache.setStageState(s, Cache::COLORARG1, arg1);
    cache.setStageState(s, Cache::COLORARG2, arg2);
    cache.setStageState(s, Cache::ALPHAOP, uint32_t(gfx::TextureOp::SelectArg1));
    cache.setStageState(s, Cache::ALPHAARG1, arg::Texture);
    // The dome's vertices have a single texture coordinate set, so each stage reads set 0 and
    // differs only by its transform.
    cache.setStageState(s, Cache::TEXCOORDINDEX, 0);
    cache.setStageState(s, Cache::TEXTURETRANSFORMFLAGS, gfx::ttf::Count2);
    cache.setStageState(s, Cache::RESULTARG, result);
}

void disableFrom(Cache& cache, int32_t first)
{
    for (int32_t s = first; s < 3; ++s) {
        cache.setStageState(s, Cache::COLOROP, uint32_t(gfx::TextureOp::Disable));
        cache.setStageState(s, Cache::ALPHAOP, uint32_t(gfx::TextureOp::Disable));
        cache.setStageState(s, Cache::TEXTURETRANSFORMFLAGS, 0);
        // A SKY_AND_STARS pass leaves stage 1 writing to Temp; this puts the target back for the
        // passes that follow.
        cache.setStageState(s, Cache::RESULTARG, arg::Current);
    }
}

// The stage program of one fixed-function pass; returns the stages it uses.
int32_t setStages(Cache& cache, const SkyFixedPass& pass)
{
    cache.setRenderState(Cache::TEXTUREFACTOR, packedFactor(pass.factor));
    // An earlier SKY_AND_STARS pass may have turned lighting on, so each pass starts with it off.
    cache.setRenderState(Cache::LIGHTING, 0);
    const gfx::Matrix m0 = textureMatrix(pass.stage0);
    cache.setTransform(Cache::TEXTURE0, &m0);
    switch (pass.kind) {
    case SkyFixedPass::STARS:
        // The stars are held in the texture's alpha, which is spread over all three channels and
        // tinted by the factor.
        stage(cache, 0, gfx::TextureOp::Modulate, arg::Texture | arg::AlphaReplicate, arg::TFactor, arg::Current);
        return 1;
    case SkyFixedPass::SKY_AND_STARS: {
        // The three stages compute texture colour * factor + texture alpha * stars colour. Stage 1
        // writes its product to Temp so that the sky colour in Current survives until stage 2 adds
        // the two.
        stage(cache, 0, gfx::TextureOp::Modulate, arg::Texture, arg::TFactor, arg::Current);
        stage(cache, 1, gfx::TextureOp::Modulate, arg::Texture | arg::AlphaReplicate, arg::Diffuse, arg::Temp);
        const gfx::Matrix m1 = textureMatrix(pass.stage1);
        cache.setTransform(Cache::TEXTURE1, &m1);
        stage(cache, 2, gfx::TextureOp::Add, arg::Current, arg::Temp, arg::Current);
        // Stage 2 has no texture of its own, so the alpha source and transform that stage() has
        // just set are replaced. The alpha passed on is the one stage 0 took from the texture.
        cache.setStageState(2, Cache::ALPHAOP, uint32_t(gfx::TextureOp::SelectArg1));
        cache.setStageState(2, Cache::ALPHAARG1, arg::Current);
        cache.setStageState(2, Cache::TEXTURETRANSFORMFLAGS, 0);
        // The stars colour reaches stage 1 as the lit diffuse colour: no lights, the ambient.
        cache.setRenderState(Cache::LIGHTING, 1);
        cache.setRenderState(Cache::COLORVERTEX, 0);
        cache.setRenderState(Cache::AMBIENT, packedFactor(pass.diffuse));
        gfx::Material material{};
        // White ambient times the AMBIENT state gives exactly the stars colour, and black diffuse
        // adds nothing to it.
        material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        material.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
        cache.setMaterial(material);
        return 3;
    }
    default:
        stage(cache, 0, gfx::TextureOp::Modulate, arg::Texture, arg::TFactor, arg::Current);
        return 1;
    }
}

} // namespace

SkyDomePainter::SkyDomePainter(SkyDome& dome, std::function<Vector3()> camera,
                               std::function<void(uint32_t)> clearColour)
    : dome_(dome), camera_(std::move(camera)), clearColour_(std::move(clearColour))
{
}

int32_t SkyDomePainter::horizontalResolution() const
{
    return MaterialEnvironment::current().settings().res_width;
}

Vector3 SkyDomePainter::cameraPosition() const
{
    // Without a camera callback the dome is centred on the world origin.
    return camera_ ? camera_() : Vector3{};
}

void SkyDomePainter::setClearColour(uint32_t rgb)
{
    if (clearColour_)
        clearColour_(0xFF000000u | rgb);
}

bool SkyDomePainter::drawDome()
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    MeshDevice device;
    // A missing cache gives a null device, which SkyDome::draw answers with false.
    device.target.device = env.cache ? env.cache->device() : nullptr;
    device.cache = env.cache;
    device.commit = DrawCommit::of<&MaterialEnvironment::commitDraw>(env);
    return dome_.draw(device);
}

bool SkyDomePainter::drawShaded(const SkyShadedDraw& d)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    ShaderSet* shaders = env.shaders;
    if (!shaders || !env.cache || !d.textures[0])
        return false;
    // The pair has to be selected first, since currentVertex and currentPixel below return the
    // selected shaders. When either is not ready the function returns false with the selection
    // already changed.
    shaders->setVertexShader(ShaderNameTable::vertexNumber(d.vertexShader));
    shaders->setPixelShader(ShaderNameTable::pixelNumber(d.pixelShader));
    ShaderEntry* vs = shaders->currentVertex();
    ShaderEntry* ps = shaders->currentPixel();
    if (!vs || !ps || !(vs->flags() & ShaderEntry::Ready) || !(ps->flags() & ShaderEntry::Ready))
        return false;
    // The world matrix moves the dome without turning it, so the sky keeps its bearing while the
    // view rotates.
    const gfx::Matrix world = translation(d.camera);
    setMatrix(vs, shadervar::World, VertexDataMatrix::Plain, world);
    setMatrix(vs, shadervar::WorldViewProjection, VertexDataMatrix::ViewProjection, world);
    const float t = shaders->engineValues().time;
    setVector(vs, shadervar::Time, {t, t, t, t});
    setVector(ps, shadervar::Time, {t, t, t, t});
    constexpr int32_t kColours[3] = {shadervar::ColorMain, shadervar::ColorGlobal, shadervar::ColorEnvironment};
    // There are three transform and colour variables, so further layers are ignored. Layer i uses
    // TT0 + i in the vertex shader and kColours[i] in the pixel shader.
    for (int32_t i = 0; i < d.layers && i < 3; ++i) {
        setVector(vs, shadervar::TT0 + i, d.transforms[size_t(i)]);
        setVector(ps, kColours[i], d.colours[size_t(i)]);
    }
    // The first texture goes to DiffuseMap and the second to LightMap. Only the first is required;
    // a null second one, or a shader without the sampler, is passed over.
    const int32_t samplers[2] = {samplerStage(*ps, shadervar::DiffuseMap), samplerStage(*ps, shadervar::LightMap)};
    for (size_t i = 0; i < 2; ++i)
        if (d.textures[i] && samplers[i] >= 0)
            bindPaintTexture(*d.textures[i], samplers[i]);
    setDrawStates(shaders->drawState(), d.fogDensity, d.fogColour);
    // Pixel fog reads the eye distance when the device knows the camera's projection.
    env.cache->setTransform(Cache::VIEW, &shaders->engineValues().view);
    env.cache->setTransform(Cache::PROJECTION, &shaders->engineValues().projection);
    return drawDome();
}

bool SkyDomePainter::drawFixed(const SkyFixedDraw& d)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    Cache* cache = env.cache;
    gfx::Device* device = cache ? cache->device() : nullptr;
    if (!device)
        return false;
    // A shader left bound would take the place of the stage setup below.
    if (env.shaders)
        env.shaders->unbindShaders();
    const gfx::Matrix world = translation(d.camera);
    cache->setTransform(Cache::WORLD, &world);
    if (env.shaders) {
        const ShaderEngineValues& values = env.shaders->engineValues();
        cache->setTransform(Cache::VIEW, &values.view);
        cache->setTransform(Cache::PROJECTION, &values.projection);
    }
    // SKY_AND_STARS turns lighting on, and the ambient part of an enabled light would tint the
    // stars. The device is called directly here, so the cache's own mark has to be cleared by
    // hand.
    for (int32_t i = 0; i < Cache::kLights; ++i)
        if (cache->lightEnabled(i)) {
            device->lightEnable(uint32_t(i), false);
            cache->lightEnabled(i) = false;
        }
    ShaderDrawState fixedStates;
    bool drawn = true;
    for (int32_t p = 0; p < d.count; ++p) {
        const SkyFixedPass& pass = d.passes[size_t(p)];
        // A pass without a texture is skipped and does not count as a failure.
        if (!pass.texture)
            continue;
        const int32_t used = setStages(*cache, pass);
        disableFrom(*cache, used);
        bindPaintTexture(*pass.texture, 0);
        // Sky colour and stars come from the same texture, read by stage 1 with its own transform.
        if (pass.kind == SkyFixedPass::SKY_AND_STARS)
            bindPaintTexture(*pass.texture, 1);
        // The layer pass lies over the first one as far as its alpha goes, as the shaders do.
        ShaderDrawState& s = env.shaders ? env.shaders->drawState() : fixedStates;
        setDrawStates(s, d.fogDensity, d.fogColour);
        // Blending goes by the pass index: pass 0 is drawn opaque, and later ones are blended even
        // if pass 0 was skipped. It must follow setDrawStates, which resets the mode to 0.
        if (p > 0)
            s.blendMode = 3;
        // The local states belong to no shader set, so they have to be applied here.
        if (!env.shaders)
            s.apply(*cache);
        // drawDome stands first so that the remaining passes are still drawn after one has failed.
        drawn = drawDome() && drawn;
    }
    // Later draws should not inherit the texture transforms or the lighting. Stage 2 needs no
    // reset, as its transform is off after either kind of setup.
    for (int32_t s = 0; s < 2; ++s)
        cache->setStageState(s, Cache::TEXTURETRANSFORMFLAGS, 0);
    cache->setRenderState(Cache::LIGHTING, 0);
    return drawn;
}

} // namespace qm

/*
 * Prepares the device for drawing one element, by one of two routes. setShaderConstants() fills
 * the constants of a vertex and pixel shader pair, using the inverse world matrix for the
 * object-space eye position and handing the same inverse to the light. setupTransformAndLights()
 * fills the fixed-function transforms, lights and material through the state cache. Both read the
 * current environment, take view data only when a camera exists, and bind the material last, with
 * no shader on the fixed-function route.
 */
#include "render/pass/ElementConstants.h"

#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"
#include "render/material/Material.h"
#include "render/material/MaterialEnvironment.h"
#include "render/pass/PassLight.h"
#include "render/pass/PassState.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderSet.h"
#include "render/shader/VertexDataMatrix.h"

namespace qm {

namespace {

void setMatrix(ShaderEntry* entry, int32_t variable, int32_t mode, const gfx::Matrix& m)
{
    // A null entry or a variable without a binder is skipped, so a shader need not have the
    // constant.
    if (VertexData* b = entry ? entry->binder(variable) : nullptr)
        b->setMatrix(mode, &m.m[0][0]);
}

void setColor(ShaderEntry* entry, int32_t variable, const std::array<float, 4>& c)
{
    PassState::set4(entry, variable, c[0], c[1], c[2], c[3]);
}

// The white device material and the light of a draw without device lights.
gfx::Material plainMaterial()
{
    gfx::Material plain;
    plain.diffuse = plain.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    return plain;
}

gfx::Light defaultLight()
{
    gfx::Light light;
    light.type = gfx::LightType::Directional;
    light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.direction = {0.0f, 0.0f, 1.0f};
    light.range = 2000.0f;
    return light;
}

const gfx::Material kPlainMaterial = plainMaterial();
const gfx::Light kDefaultLight = defaultLight();

} // namespace

// Determinant of the upper 3x3 part, expanded along the first row; the translation does not affect
// it.
float ElementConstants::determinant3(const gfx::Matrix& m)
{
    const auto& a = m.m;
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The inverse of an affine row-vector matrix (last column 0, 0, 0, 1).
gfx::Matrix ElementConstants::inverse(const gfx::Matrix& m)
{
    // A singular matrix, such as one scaled by 0 on an axis, gives the identity, translation
    // included, rather than a division by zero.
    gfx::Matrix out = gfx::Matrix::identity();
    const float det = determinant3(m);
    if (det == 0.0f)
        return out;
    const auto& a = m.m;
    const float inv = 1.0f / det;
    out.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
    out.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    out.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    out.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
    out.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    out.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    out.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
    out.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    out.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    // Takes the translation back through the inverted 3x3, which must be complete by now. Scale 2
    // with translation (4, 0, 0) has determinant 8, a diagonal of 4 / 8 = 0.5 and a new
    // translation of -(4 * 0.5) = -2.
    for (int c = 0; c < 3; ++c)
        out.m[3][c] = -(a[3][0] * out.m[0][c] + a[3][1] * out.m[1][c] + a[3][2] * out.m[2][c]);
    return out;
}

bool ElementConstants::setShaderConstants(const gfx::Matrix& world, Material* material, ShaderEntry* vertex,
                                          ShaderEntry* pixel, int32_t lightIndex, PassLight* light, int32_t subPass)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    // A negative determinant means that the world matrix flips handedness: scale (-1, 1, 1) gives
    // -1 and sets the flag. It is rewritten on each call, so a later unmirrored element clears it.
    if (material)
        material->setFlag(Material::kMirrored, determinant3(world) < 0.0f);
    setMatrix(vertex, shadervar::World, VertexDataMatrix::Plain, world);
    setMatrix(vertex, shadervar::WorldViewProjection, VertexDataMatrix::ViewProjection, world);
    PassState::engineMatrix(vertex, shadervar::ViewProjection, VertexDataMatrix::EngineViewProjection);
    PassState::engineMatrix(vertex, shadervar::ViewInverse, VertexDataMatrix::EngineViewInverse);
    PassState::engineTime(vertex, pixel);
    // Without a material the matrices and the time are all there is to set, and the call succeeds.
    if (!material)
        return true;

    bool ok = true;
    const float parallax = material->desc().parallaxAmount;
    PassState::set4(pixel, shadervar::TT3, parallax, parallax * 0.5f, 0.0f, 1.0f);
    const gfx::Matrix objectSpace = inverse(world);
    // A negative index means no pass light: the material's own diffuse and specular colours are
    // used. A light that is missing or refuses only turns the result false; the remaining
    // constants and the material's binding still follow.
    if (lightIndex < 0) {
        setColor(pixel, shadervar::ColorDiffuse, material->color(Material::DiffuseColor));
        setColor(pixel, shadervar::ColorSpecular, material->color(Material::SpecularColor));
    } else if (!light || !light->setShaderConstants(*material, objectSpace, vertex, pixel, subPass)) {
        ok = false;
    }
    // Row 3 of the inverse view matrix is the camera's world position; multiplying it as a row
    // vector by the inverse world matrix gives the eye in object space.
    gfx::Vector3 eye;
    if (env.hasCamera && env.shaders) {
        const auto& vi = env.shaders->engineValues().viewInverse.m;
        const float p[3] = {vi[3][0], vi[3][1], vi[3][2]};
        const auto& o = objectSpace.m;
        eye = {p[0] * o[0][0] + p[1] * o[1][0] + p[2] * o[2][0] + o[3][0],
               p[0] * o[0][1] + p[1] * o[1][1] + p[2] * o[2][1] + o[3][1],
               p[0] * o[0][2] + p[1] * o[1][2] + p[2] * o[2][2] + o[3][2]};
    }
    PassState::set4(vertex, shadervar::ObjectSpaceEyePos, eye.x, eye.y, eye.z, 1.0f);
    setColor(pixel, shadervar::ColorAmbient, material->color(Material::Ambient));
    setColor(pixel, shadervar::ColorMain, material->color(Material::MainColor));
    setColor(pixel, shadervar::ColorGlobal, material->color(Material::GlobalColor));
    setColor(pixel, shadervar::ColorEnvironment, material->color(Material::EnvironmentColor));
    const auto& t = material->terrainValues();
    PassState::set4(vertex, shadervar::Falloff, t[0], t[1], t[2], 0.0f);
    PassState::set4(pixel, shadervar::Falloff, t[0], t[1], t[2], 0.0f);
    material->bind(pixel);
    return ok;
}

bool ElementConstants::setupTransformAndLights(const gfx::Matrix& world, Material* material,
                                               std::span<PassLight* const> lights, int32_t flag)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    DeviceStateCache* cache = env.cache;
    if (!cache)
        return false;
    cache->setTransform(DeviceStateCache::WORLD, &world);
    if (env.shaders && env.hasCamera) {
        cache->setTransform(DeviceStateCache::VIEW, &env.shaders->engineValues().view);
        cache->setTransform(DeviceStateCache::PROJECTION, &env.shaders->engineValues().projection);
    } else {
        cache->setTransform(DeviceStateCache::VIEW, nullptr);
        cache->setTransform(DeviceStateCache::PROJECTION, nullptr);
    }
    int32_t used = 0;
    // Lights fill the device slots without gaps: if the second of three refuses, the third takes
    // slot 1.
    if (flag == 0)
        for (PassLight* light : lights)
            if (light && used < DeviceStateCache::kLights && light->applyFixedFunction(used))
                ++used;
    // Also reached with flag 0 when no light applied, so slot 0 holds a light in either case.
    if (used == 0) {
        cache->setMaterial(kPlainMaterial);
        cache->setLight(0, kDefaultLight);
        used = 1;
    }
    if (gfx::Device* device = cache->device()) {
        // Walks the full slot range so that slots left on by an earlier draw go off; the cache's
        // flag is updated with each device call to keep the two in step.
        for (int32_t i = 0; i < DeviceStateCache::kLights; ++i) {
            const bool wanted = i < used;
            if (cache->lightEnabled(i) != wanted) {
                device->lightEnable(uint32_t(i), wanted);
                cache->lightEnabled(i) = wanted;
            }
        }
    }
    if (material)
        material->bind(nullptr);
    return true;
}

} // namespace qm

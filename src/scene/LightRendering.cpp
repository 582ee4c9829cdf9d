// What the element passes ask of a light: pass poses and colours, shader constants and
// the fixed-function device light.
#include "scene/Light.h"

#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"
#include "render/PoseMatrix.h"
#include "render/material/Material.h"
#include "render/material/MaterialEnvironment.h"
#include "render/material/TextureBinding.h"
#include "render/pass/PassState.h"
#include "render/shader/ShaderEntry.h"
#include "render/shader/ShaderVariablesMapper.h"
#include "render/shader/VertexData.h"
#include "render/shader/VertexDataMatrix.h"
#include "render/texture/TextureHandle.h"
#include "scene/Scene.h"
#include "scene/light/KzLightData.h"
#include "scene/parts/SceneCameraPart.h"

#include <array>

namespace qm {

namespace {

constexpr float kHollywoodTurn = 2.0943952f; // 120 degrees
// Shares of the light's colour for Hollywood passes 0, 1 and 2. They add up to 1.3, so the passes
// do not split one light's energy.
constexpr std::array<float, 3> kHollywoodFactors = {0.7f, 0.4f, 0.2f};

void set3(ShaderEntry* vertex, ShaderEntry* pixel, int32_t variable, const Vector3& v, float w)
{
    PassState::set4(vertex, variable, v.x, v.y, v.z, w);
    PassState::set4(pixel, variable, v.x, v.y, v.z, w);
}

// A null entry, or one with no binder for the variable, is skipped.
void setMatrix(ShaderEntry* vertex, ShaderEntry* pixel, int32_t variable, const gfx::Matrix& m)
{
    for (ShaderEntry* entry : {vertex, pixel})
        if (VertexData* b = entry ? entry->binder(variable) : nullptr)
            b->setMatrix(VertexDataMatrix::Plain, &m.m[0][0]);
}

// Works per channel without clamping: 0.5 with scale 2 and context 0.7 gives 0.7.
Vector3 scaled(const Vector3& v, float s, const std::array<float, 3>& context)
{
    return {v.x * s * context[0], v.y * s * context[1], v.z * s * context[2]};
}

} // namespace

// Gives the world pose unchanged unless a Hollywood light is in pass 1 or 2 and the scene has an
// active camera. Those passes swing the light's offset from the camera about the y axis and
// replace only the translation; the rotation stays that of the real light. A light 10 above the
// camera ends 2 above it in pass 1 and level with it in pass 2.
Pose Light::passPose(int32_t pass) const
{
    Pose pose = worldPose_;
    if (!(flags_ & kHollywood) || (pass != 1 && pass != 2) || !scene_ || !scene_->activeCamera())
        return pose;
    const Vector3 camera = scene_->activeCamera()->cameraPose().translation;
    Matrix3 turn;
    rotationFromAxisAngle(turn, kHollywoodTurn, 0.0f, 1.0f, 0.0f);
    Vector3 d = multiply(worldPose_.translation - camera, turn);
    if (pass == 1) {
        d.y *= 0.2f;
        pose.translation = camera + d;
    } else {
        // The second turn makes 240 degrees, so seen from above the three passes stand evenly
        // around the camera.
        d = multiply(d, turn);
        pose.translation = {camera.x + d.x, camera.y, camera.z + d.z};
    }
    return pose;
}

// Both outputs get the same colour; setShaderConstants tells them apart later through diffuseScale
// and specularScale. Without record data the colour is a default Vector3. A Hollywood pass outside
// 0 to 2 keeps the full colour, while pass 1 turns 1.0 into 0.4.
void Light::passColours(int32_t pass, Vector3& diffuse, Vector3& specular) const
{
    const KzLightData* entry = record_ ? record_->entry().data() : nullptr;
    const Vector3 colour = entry && entry->light ? entry->light->colour : Vector3{};
    float factor = 1.0f;
    if (flags_ & kHollywood)
        factor = pass >= 0 && pass < 3 ? kHollywoodFactors[size_t(pass)] : 1.0f;
    diffuse = colour * factor;
    specular = colour * factor;
}

// Returns false before setting any constant when the current area kind has no light data. The
// subPass picks both colour and pose, so the two stay in step for Hollywood lights.
// inverseElementPose must lead from world to object space, since position and direction are
// carried through it.
bool Light::setShaderConstants(Material& material, const gfx::Matrix& inverseElementPose, ShaderEntry* vertex,
                               ShaderEntry* pixel, int32_t subPass)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    KzLight* data = lightData(env.lightAreaKind);
    if (!data)
        return false;
    // A lit pass takes the material's own colours from the light's constants.
    const auto& materialDiffuse = material.color(Material::DiffuseColor);
    const auto& materialSpecular = material.color(Material::SpecularColor);
    PassState::set4(pixel, shadervar::ColorDiffuse, materialDiffuse[0], materialDiffuse[1], materialDiffuse[2],
                    materialDiffuse[3]);
    PassState::set4(pixel, shadervar::ColorSpecular, materialSpecular[0], materialSpecular[1], materialSpecular[2],
                    materialSpecular[3]);
    Vector3 diffuse;
    Vector3 specular;
    passColours(subPass, diffuse, specular);
    set3(vertex, pixel, shadervar::ColorLightDiffuse, scaled(diffuse, diffuseScale, env.lightDiffuseScale), 1.0f);
    set3(vertex, pixel, shadervar::ColorLightSpecular, scaled(specular, specularScale, env.lightSpecularScale),
         1.0f);

    const Pose pose = passPose(subPass);
    const Pose toObject = poseOfGfxMatrix(inverseElementPose);
    Vector3 position = pose.translation;
    transformPoint(position, toObject);
    set3(vertex, pixel, shadervar::ObjectSpaceLightPos, position, 1.0f);
    PassState::set4(vertex, shadervar::InvLightRadius, inverseRange_, 0.0f, 0.0f, 0.0f);
    PassState::set4(pixel, shadervar::InvLightRadius, inverseRange_, 0.0f, 0.0f, 0.0f);
    Vector3 direction = pose.rotation.row[2];
    rotateVector(direction, toObject);
    // A zero direction is passed on as it is, since normalizing it would divide by zero. The w of
    // 0 marks a direction, against 1 for the position above.
    set3(vertex, pixel, shadervar::LightDirection, length(direction) > 0.0f ? normalize(direction) : direction, 0.0f);

    // Object space -> world -> light space, then on through the mask projection.
    Pose objectToLight;
    // toObject leads from world to object, so its inverse is the first step of the chain. The
    // inversion is a rigid one, which presumes poses without scale. Each product appends to
    // objectToLight, so the order of the calls matters.
    invertRigidPose(toObject, objectToLight);
    Pose lightInverse;
    invertRigidPose(pose, lightInverse);
    multiplyPoses(objectToLight, lightInverse);
    if (flags_ & kDirectLight)
        multiplyPoses(objectToLight, lightMatrix_);
    setMatrix(vertex, pixel, shadervar::LightTransform, gfxMatrixOfPose(objectToLight));

    const bool direct = (flags_ & kDirectLight) != 0;
    // Entry i names the sampler for data->texture(i), so the order must match the light's texture
    // numbering. The cube map stays last because a direct light stops before it.
    const std::array<int32_t, 3> samplers = {shadervar::LightMaskMap, shadervar::LightAttenuationMap,
                                             shadervar::LightCubeMap};
    for (int32_t i = 0; i < 3; ++i) {
        if (direct && i > 1)
            break;
        TextureHandle& texture = data->texture(i);
        const VertexData* sampler = pixel ? pixel->binder(samplers[size_t(i)]) : nullptr;
        if (sampler && texture.used())
            TextureBinding::bindStages(texture, sampler->registers(), 0, false);
    }
    return true;
}

// Sets up the light from worldPose_ alone, without the Hollywood passes. Returns false, leaving
// the device untouched, when there is no light data, no state cache or the slot lies outside 0 to
// kLights - 1.
bool Light::applyFixedFunction(int32_t slot)
{
    const MaterialEnvironment& env = MaterialEnvironment::current();
    KzLight* data = lightData(env.lightAreaKind);
    if (!data || !env.cache || slot < 0 || slot >= DeviceStateCache::kLights)
        return false;
    gfx::Light light;
    data->fillDeviceLight(light);
    // Range, position and direction are written after fillDeviceLight so that the light's current
    // values win.
    light.range = data->depth();
    light.position = {worldPose_.translation.x, worldPose_.translation.y, worldPose_.translation.z};
    const Vector3& direction = worldPose_.rotation.row[2];
    light.direction = {direction.x, direction.y, direction.z};
    env.cache->setLight(slot, light);
    // The cache remembers which slots are on, so the device is asked to enable a slot only once
    // while that flag stays set.
    if (!env.cache->lightEnabled(slot)) {
        if (gfx::Device* device = env.cache->device())
            device->lightEnable(uint32_t(slot), true);
        env.cache->lightEnabled(slot) = true;
    }
    return true;
}

} // namespace qm

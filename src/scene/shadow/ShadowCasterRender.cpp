// Drawing one shadow record: the caster seen from its light, placed in the record's tile.
#include "scene/shadow/ShadowCasterRecord.h"

#include "model/KzModelDefault.h"
#include "model/Model.h"
#include "model/ModelElement.h"
#include "objects/ObjectHandle.h"
#include "render/pass/PassElement.h"
#include "scene/Light.h"

#include <cmath>

namespace qm {

namespace {

constexpr float kEyeDistance = 15.0f;

// Vectors are rows here, so the product applies a first and b second; project relies on that order
// for view, scale and tile.
gfx::Matrix multiplied(const gfx::Matrix& a, const gfx::Matrix& b)
{
    gfx::Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] = 0.0f;
            for (int k = 0; k < 4; ++k)
                out.m[r][c] += a.m[r][k] * b.m[k][c];
        }
    return out;
}

// The inverse of the rigid frame at the eye looking along d.
gfx::Matrix lookAlong(const Vector3& eye, const Vector3& d)
{
    // The hint must not be parallel to d, or the cross product vanishes. A light pointing straight
    // down, d = (0, -1, 0), has |y| above 0.707 and so takes the x axis.
    const Vector3 hint = std::fabs(d.y) > 0.707f ? Vector3{1.0f, 0.0f, 0.0f} : Vector3{0.0f, 1.0f, 0.0f};
    const Vector3 right = normalize(cross(hint, d));
    const Vector3 up = cross(d, right);
    const Vector3 axes[3] = {right, up, d};
    gfx::Matrix view = gfx::Matrix::identity();
    for (int c = 0; c < 3; ++c) {
        view.m[0][c] = axes[c].x;
        view.m[1][c] = axes[c].y;
        view.m[2][c] = axes[c].z;
        // The eye itself must map to the origin, so the last row holds minus its dot product with
        // each axis.
        view.m[3][c] = -(eye.x * axes[c].x + eye.y * axes[c].y + eye.z * axes[c].z);
    }
    return view;
}

Model* modelOf(uint32_t handle)
{
    GameObject* object = resolveObjectHandle(handle);
    return object && object->kind() == GO_MODEL ? dynamic_cast<Model*>(object) : nullptr;
}

} // namespace

Light* ShadowCasterRecord::lightObject() const
{
    // The handle may resolve to nothing or to another kind of object; the kind test is what makes
    // the static_cast valid.
    GameObject* object = resolveObjectHandle(light);
    return object && object->kind() == GO_LIGHT ? static_cast<Light*>(object) : nullptr;
}

// Copies the direction, centre and matrix that project stored, so project has to run first.
// Without a light, hasLightData, strength, exponent, base and colour keep the defaults of
// ShadowPassRecord.
ShadowPassRecord ShadowCasterRecord::passRecord() const
{
    ShadowPassRecord r;
    r.lightDirection = {lightDirection.x, lightDirection.y, lightDirection.z};
    r.lightPosition = {casterCentre.x, casterCentre.y, casterCentre.z};
    for (int i = 0; i < 16; ++i)
        r.shadowMatrix.m[i / 4][i % 4] = projection[size_t(i)];
    r.offsetX = tileRect[0];
    r.offsetY = tileRect[1];
    r.width = tileRect[2];
    r.height = tileRect[3];
    r.strengthFactor = fade;
    if (const Light* l = lightObject()) {
        const Light::ShadowParameters p = l->shadowParameters();
        r.hasLightData = true;
        r.shadowStrength = p.strength;
        r.shadowExponent = p.exponent;
        r.shadowBase = p.base;
        r.shadowColor[0] = p.colour.x;
        r.shadowColor[1] = p.colour.y;
        r.shadowColor[2] = p.colour.z;
    }
    return r;
}

bool ShadowCasterRecord::render()
{
    if (!hasTile())
        return false;
    const Light* l = lightObject();
    Model* model = modelOf(caster);
    Pose world;
    if (!l || !model || !(model->flags() & Model::kVisible))
        return false;
    // The shadow bone stands for the caster when it names one.
    if (!model->referenceBoneMatrix(world) && !model->worldMatrix(world))
        return false;
    const Vector3 c = world.translation;
    const Pose& lightPose = l->worldPose();
    // A direct light shines along row 2 of its rotation wherever the caster stands; for other
    // lights the direction runs from the light to the caster.
    const Vector3 d =
        normalize((l->lightFlags() & Light::kDirectLight) ? lightPose.rotation.row[2] : c - lightPose.translation);
    Vector3 size{2.0f, 2.0f, 2.0f};
    if (const KzModelDefault* data = model->meshData())
        data->size(size);
    // Without mesh data the size is 2 x 2 x 2: its half has length 1.732, giving a radius of
    // 1.386, which project maps to the edge of the tile.
    float radius = 0.8f * length(size * 0.5f);
    // The negated test also catches NaN, and project divides by the radius.
    if (!(radius > 0.0f))
        radius = 1.0f;
    project(c, d, radius);
    const ShadowPassRecord pass = passRecord();
    for (auto& element : model->elements())
        element->renderShadowCaster(pass);
    return true;
}

void ShadowCasterRecord::project(const Vector3& c, const Vector3& d, float radius)
{
    lightDirection = d;
    casterCentre = c;
    // Orthographic across the light, depth over twice the eye's distance, then into the tile.
    gfx::Matrix scale = gfx::Matrix::identity();
    scale.m[0][0] = 1.0f / radius;
    scale.m[1][1] = 1.0f / radius;
    scale.m[2][2] = 0.5f / kEyeDistance;
    gfx::Matrix tile = gfx::Matrix::identity();
    tile.m[0][0] = tileRect[2];
    tile.m[1][1] = tileRect[3];
    // Clip space is 2 units wide, hence the doubled offset. A tile at u = 0.5 with width 0.25 gets
    // its centre at 2 * 0.5 - 1 + 0.25 = 0.25 and covers x from 0 to 0.5.
    tile.m[3][0] = 2.0f * tileRect[0] - 1.0f + tileRect[2];
    tile.m[3][1] = 2.0f * tileRect[1] - 1.0f + tileRect[3];
    // The eye stands 15 units before the caster, so the caster's centre gets depth 15 / 30 = 0.5.
    const gfx::Matrix m = multiplied(multiplied(lookAlong(c - d * kEyeDistance, d), scale), tile);
    for (int i = 0; i < 16; ++i)
        projection[size_t(i)] = m.m[i / 4][i % 4];
}

} // namespace qm

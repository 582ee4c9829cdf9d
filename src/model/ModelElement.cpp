#include "model/ModelElement.h"

#include "model/MeshInstance.h"

#include "objects/GameObject.h"
#include "objects/ObjectHandle.h"
#include "render/material/MaterialEnvironment.h"
#include "render/pass/ElementConstants.h"
#include "render/pass/ElementPassTable.h"
#include "render/pass/ElementPasses.h"
#include "render/pass/PassLight.h"
#include "render/pass/PassState.h"

#include <algorithm>
#include <span>
#include <vector>

namespace qm {

ModelElement::ModelElement() = default;
ModelElement::~ModelElement() = default;

PassLight* ModelElement::light(int32_t index)
{
    if (index < 0 || size_t(index) >= lightHandles.size())
        return nullptr;
    GameObject* object = objectSlotFromHandle(lightHandles[size_t(index)]);
    return object ? object->passLight() : nullptr;
}

bool ModelElement::applies(const PassLight* light, const Material& m) const
{
    return light && light->appliesTo(m.desc().colorGroup);
}

int32_t ModelElement::levelAnswer(const Material& m, int32_t passKind, int32_t level) const
{
    const int32_t next = m.nextPassLevel(owner.depthKey, passKind, level);
    if (next == -2 || next > 0)
        return next;
    if (next < 0)
        return passKind == 1 ? 0 : next;
    return 0;
}

int32_t ModelElement::renderLevel(int32_t materialIndex, int32_t passKind, int32_t level)
{
    Material* m = material(materialIndex);
    if (!m || !(m->flags() & Material::kVisible))
        return 0;
    const int32_t next = m->nextPassLevel(owner.depthKey, passKind, level);
    if (next != 0)
        return levelAnswer(*m, passKind, level);
    if (highlighted)
        return renderHighlighted(materialIndex, passKind, level);
    if (!(m->flags() & Material::kTakesLights))
        return renderMaterial(materialIndex, -1, passKind, level, -1, 0);

    if (MaterialEnvironment::current().settings().details == 0) {
        bool any = false;
        for (int32_t i = 0; i < lightCount() && !any; ++i)
            any = applies(light(i), *m);
        return renderMaterial(materialIndex, any ? 0 : -1, passKind, level, any ? 0 : -1, 0);
    }
    int32_t passes = 0;
    for (int32_t i = 0; i < lightCount() && passes < kMaxLightPasses; ++i) {
        PassLight* l = light(i);
        if (!applies(l, *m))
            continue;
        for (int32_t sub = 0; sub < l->passCount(); ++sub) {
            const int32_t r = renderMaterial(materialIndex, i, passKind, level, passes++, sub);
            if (r != 0)
                return r;
        }
    }
    if (passes > 0)
        return 0;
    return renderMaterial(materialIndex, -1, passKind, level, -1, 0);
}

int32_t ModelElement::renderMaterial(int32_t materialIndex, int32_t lightIndex, int32_t, int32_t, int32_t lightPass,
                                     int32_t subPass)
{
    Material* m = material(materialIndex);
    if (!m)
        return -2;
    const MaterialEnvironment& env = MaterialEnvironment::current();
    const VideoSettings& row = env.settings();
    const auto pass =
        ElementPassTable::choose(m->kind(), row.details, row.water, env.secondary(), owner.debugDisplay);
    return ElementPassTable::run(pass, *this, materialIndex, lightIndex, lightPass, subPass);
}

int32_t ModelElement::renderHighlighted(int32_t materialIndex, int32_t passKind, int32_t level)
{
    Material* m = material(materialIndex);
    if (!m || !(m->flags() & Material::kVisible))
        return 0;
    if (m->nextPassLevel(owner.depthKey, passKind, level) != 0)
        return levelAnswer(*m, passKind, level);
    renderElementHighlightPass(*this, materialIndex, -1, 0);
    return 0;
}

int32_t ModelElement::renderDepth()
{
    if ((flags & (kShown | kPushed)) != (kShown | kPushed) || !owner.dataLoaded)
        return 0;
    for (int32_t i = 0; i < int32_t(materials.size()); ++i)
        renderElementDepthPass(*this, i);
    return 0;
}

int32_t ModelElement::renderShadowReceiver(const ShadowPassRecord& record)
{
    if (flags & kPushed)
        for (int32_t i = 0; i < int32_t(materials.size()); ++i)
            renderElementShadowReceiverPass(*this, i, record);
    return 0;
}

int32_t ModelElement::renderShadowCaster(const ShadowPassRecord& record)
{
    if (flags & kPushed)
        for (int32_t i = 0; i < int32_t(materials.size()); ++i)
            renderElementShadowCasterPass(*this, i, record);
    return 0;
}

// The level's pose times the scaled model pose, written straight into the matrix: the same
// products and sums as multiplying the poses.
gfx::Matrix ModelElement::worldMatrix() const
{
    Matrix3 model = owner.pose.rotation;
    for (int r = 0; r < 3; ++r)
        model.row[r] = model.row[r] * owner.scale[size_t(r)];
    gfx::Matrix out;
    for (int r = 0; r < 3; ++r) {
        const Vector3 row = multiply(lodPose.rotation.row[r], model);
        out.m[r][0] = row.x;
        out.m[r][1] = row.y;
        out.m[r][2] = row.z;
    }
    const Vector3 t = multiply(lodPose.translation, model) + owner.pose.translation;
    out.m[3][0] = t.x;
    out.m[3][1] = t.y;
    out.m[3][2] = t.z;
    out.m[3][3] = 1.0f;
    return out;
}

bool ModelElement::setShaderConstants(int32_t materialIndex, ShaderEntry* vertex, ShaderEntry* pixel,
                                      int32_t lightIndex, int32_t subPass)
{
    if (!owner.dataLoaded)
        return false;
    return ElementConstants::setShaderConstants(worldMatrix(), material(materialIndex), vertex, pixel, lightIndex,
                                                lightIndex >= 0 ? light(lightIndex) : nullptr, subPass);
}

bool ModelElement::setupTransformAndLights(int32_t materialIndex, int32_t flag)
{
    if (!owner.dataLoaded)
        return false;
    Material* m = material(materialIndex);
    // An element holds a few lights: their list stays on the stack unless there are many.
    constexpr size_t kOnStack = 8;
    PassLight* onStack[kOnStack];
    std::vector<PassLight*> onHeap;
    size_t count = 0;
    for (int32_t i = 0; i < lightCount() && m; ++i)
        if (PassLight* l = light(i); applies(l, *m)) {
            if (count == kOnStack)
                onHeap.assign(onStack, onStack + kOnStack);
            if (count >= kOnStack)
                onHeap.push_back(l);
            else
                onStack[count] = l;
            ++count;
        }
    const std::span<PassLight* const> lights =
        count > kOnStack ? std::span<PassLight* const>(onHeap) : std::span<PassLight* const>(onStack, count);
    return ElementConstants::setupTransformAndLights(worldMatrix(), m, lights, flag);
}

void ModelElement::drawMesh(int32_t materialIndex)
{
    if (!deviceSource || (!instance && !level))
        return;
    const MeshDevice device = deviceSource();
    if (instance)
        instance->drawSubset(device, materialIndex);
    else
        level->drawSubset(device, materialIndex);
}

int32_t ModelElement::cullSelector(int32_t sideMode, int32_t pass, bool mirrored)
{
    static constexpr int32_t kUpright[6] = {1, 0, 2, 1, 0, 1};
    static constexpr int32_t kMirrored[6] = {2, 0, 1, 2, 0, 2};
    const int32_t i = std::clamp(sideMode, 0, 2) + 3 * std::clamp(pass, 0, 1);
    return mirrored ? kMirrored[i] : kUpright[i];
}

int32_t ModelElement::sideMode(const Material& material)
{
    const int32_t mode = material.storedSideMode();
    return mode >= 0 && mode <= 2 ? mode : 1;
}

void ModelElement::drawLod(int32_t materialIndex)
{
    const Material* m = material(materialIndex);
    const int32_t mode = m ? sideMode(*m) : 1;
    const bool mirrored = m && (m->flags() & Material::kMirrored);
    for (int32_t pass = 0; pass < (mode == 2 ? 2 : 1); ++pass) {
        PassState::cull(cullSelector(mode, pass, mirrored));
        MaterialEnvironment::current().commitDraw();
        drawMesh(materialIndex);
    }
}

} // namespace qm

/*
 * Answers what particles ask of the engine: camera, detail, sound, time and drawing. Each answer
 * is fetched from the engine at the moment of the call. Where the render core, device, camera or
 * clock is checked and found missing, the caller gets a fallback or nothing happens.
 */
#include "engine/EngineParticleHost.h"

#include "camera/SceneCamera.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "engine/EngineCore.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/shader/ShaderSet.h"
#include "scene/Scene.h"

namespace qm {

namespace {

// Null both when the scene has no active camera and when that camera is not a SceneCamera; the
// callers below treat the two alike.
const SceneCamera* cameraOf(const Scene& scene)
{
    return dynamic_cast<const SceneCamera*>(scene.activeCamera());
}

} // namespace

RenderList* EngineParticleHost::renderList()
{
    return engine_.renderCore ? &engine_.renderCore->renderList() : nullptr;
}

int32_t EngineParticleHost::graphicsDetail() const
{
    // Detail level 2 is assumed while there is no device.
    return engine_.renderDevice ? engine_.renderDevice->current().details : 2;
}

bool EngineParticleHost::screenCamera() const
{
    return engine_.cameraMode == Scene::kCameraMode2d;
}

bool EngineParticleHost::visibleOnScreen(const GameObject& object) const
{
    return engine_.isVisibleOnScreen(object);
}

bool EngineParticleHost::cameraPosition(const Scene& scene, Vector3& out) const
{
    const SceneCamera* camera = cameraOf(scene);
    // On false the output is left untouched, so the caller must not read it.
    if (!camera)
        return false;
    out = camera->position();
    return true;
}

bool EngineParticleHost::inView(const Scene& scene, const Intersection& volume) const
{
    const SceneCamera* camera = cameraOf(scene);
    // Without a camera nothing counts as in view.
    return camera && camera->inViewVolume(volume);
}

// The camera's view volume test is its frustum's: the same answers for a particle's sphere.
const IntersectionFrustum* EngineParticleHost::viewFrustum(const Scene& scene) const
{
    const SceneCamera* camera = cameraOf(scene);
    // The frustum belongs to the camera, so the pointer must not be kept beyond the camera's life.
    return camera ? static_cast<const IntersectionFrustum*>(&camera->viewFrustum()) : nullptr;
}

void EngineParticleHost::playSound(const char* name, const Vector3* position)
{
    // A null position means the sound has no place in the world and is played flat.
    if (position)
        engine_.playAutoSound3D(name, *position);
    else
        engine_.playAutoSound(name, 0.0, 0.2f); // a fifth of the volume, from its start
}

void EngineParticleHost::captureTime(FrameTimeStep& out, double override) const
{
    // Without a clock the step keeps whatever the caller put in it.
    if (engine_.time)
        out.capture(*engine_.time, override);
}

void EngineParticleHost::drawQuads(std::span<ParticleQuadElement> quads, Material& material, int32_t kind,
                                   bool overlay)
{
    if (!engine_.renderCore)
        return;
    if (ShaderSet* shaders = engine_.renderCore->shaders())
        shaders->unbindShaders();
    DynamicBatch& batch = engine_.renderCore->environment().batch();
    // Flushes what was queued earlier, so that it is drawn first and does not mix with these
    // quads.
    batch.flush();
    batch.addQuadElements(quads, &material, kind, overlay);
    // Flushed again before returning, because the span points at the caller's memory, which need
    // not outlive the call.
    batch.flush();
}

} // namespace qm

#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <span>

namespace qm {

class GameObject;
class Intersection;
class IntersectionFrustum;
class Material;
class RenderList;
class Scene;
struct FrameTimeStep;
struct ParticleQuadElement;

// What particle objects use of the engine around them: the render list, the current camera
// of a scene, the video detail, sounds, the frame clock and the dynamic batch. The engine
// implements it once for every scene.
class ParticleHost {
public:
    virtual ~ParticleHost() = default;

    // Where the effects' render entries are listed; null without a renderer.
    virtual RenderList* renderList() = 0;
    // The graphics detail level of the current video setting.
    virtual int32_t graphicsDetail() const = 0;
    // The current camera mode shows a screen (objects get distance render keys).
    virtual bool screenCamera() const = 0;
    // False when the current screen hides the object.
    virtual bool visibleOnScreen(const GameObject& object) const = 0;
    // The scene's current camera position; false without a camera.
    virtual bool cameraPosition(const Scene& scene, Vector3& out) const = 0;
    // The volume lies in the scene's current camera's view volume; false without a camera.
    virtual bool inView(const Scene& scene, const Intersection& volume) const = 0;
    // The frustum inView tests volumes against, when it answers by the scene's current
    // camera's frustum alone: layers then test their particles against it directly. Null
    // (the default) sends each particle through inView.
    virtual const IntersectionFrustum* viewFrustum(const Scene&) const { return nullptr; }
    // A 3D sound at the position, or a global one at volume 0.2 without a position.
    virtual void playSound(const char* name, const Vector3* position) = 0;
    // The current frame's time record; an override of 0 or more replaces its steps.
    virtual void captureTime(FrameTimeStep& out, double override) const = 0;
    // Unbinds the shaders, flushes the batch, adds the quads with the material and flushes
    // again; `overlay` for the 2D overlay.
    virtual void drawQuads(std::span<ParticleQuadElement> quads, Material& material, int32_t kind, bool overlay) = 0;
};

} // namespace qm

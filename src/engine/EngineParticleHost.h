#pragma once

#include "scene/particle/ParticleHost.h"

namespace qm {

class EngineCore;

// The engine's side of particle objects: the render core, the current camera, sounds and
// the clock, for every scene.
class EngineParticleHost final : public ParticleHost {
public:
    explicit EngineParticleHost(EngineCore& engine) : engine_(engine) {}

    RenderList* renderList() override;
    int32_t graphicsDetail() const override;
    bool screenCamera() const override;
    bool visibleOnScreen(const GameObject& object) const override;
    bool cameraPosition(const Scene& scene, Vector3& out) const override;
    bool inView(const Scene& scene, const Intersection& volume) const override;
    const IntersectionFrustum* viewFrustum(const Scene& scene) const override;
    void playSound(const char* name, const Vector3* position) override;
    void captureTime(FrameTimeStep& out, double override) const override;
    void drawQuads(std::span<ParticleQuadElement> quads, Material& material, int32_t kind, bool overlay) override;

private:
    EngineCore& engine_;
};

} // namespace qm

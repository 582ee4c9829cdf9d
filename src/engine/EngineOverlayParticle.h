#pragma once

#include "ui/OverlayParticle.h"

#include <memory>
#include <string>

namespace qm {

class Particle;
class ParticleDataManager;
class ParticleHost;

// A stand-alone particle object of the scene's particle system, made for an overlay item:
// outside any scene, placed in overlay units and drawn into the overlay.
class EngineOverlayParticle final : public OverlayParticle {
public:
    // None when the effect's file is missing.
    static std::unique_ptr<OverlayParticle> create(ParticleDataManager& effects, ParticleHost& host,
                                                   const std::string& effect, const std::string& label);
    ~EngineOverlayParticle() override;
    EngineOverlayParticle(const EngineOverlayParticle&) = delete;
    EngineOverlayParticle& operator=(const EngineOverlayParticle&) = delete;

    const std::string& resourceName() const override { return resource_; }
    bool shown() const override;
    void show() override;
    bool paused() const override;
    void setPaused(bool paused) override;
    void restartEmitters() override;
    void reset(const FrameTimeStep& frame) override;
    bool ready() const override;
    std::vector<Point>& emitterPoints() override { return points_; }
    void setEmissionPower(float power) override;
    void update(const FrameTimeStep& frame) override;
    void moveTo(float x, float y, float z) override;
    void updateSecondPhase(const FrameTimeStep& frame) override;
    void renderToOverlay(const FrameTimeStep& frame) override;

private:
    EngineOverlayParticle(Particle& particle, std::string resource);

    Particle& particle_;
    std::string resource_;
    std::vector<Point> points_;
};

} // namespace qm

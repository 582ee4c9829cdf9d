#pragma once

#include "SceneFixture.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "render/ParticleQuadElement.h"
#include "render/RenderList.h"
#include "scene/particle/Particle.h"
#include "scene/particle/ParticleDataManager.h"
#include "scene/particle/ParticleHost.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace qm::test {

// The engine side of particles as the test sets it: a camera that sees everything unless
// told otherwise, sounds and drawn quads noted, a fixed frame step.
class TestParticleHost : public ParticleHost {
public:
    RenderList* renderList() override { return &list; }
    int32_t graphicsDetail() const override { return detail; }
    bool screenCamera() const override { return screen; }
    bool visibleOnScreen(const GameObject&) const override { return onScreen; }
    bool cameraPosition(const Scene&, Vector3& out) const override
    {
        out = cameraAt;
        return hasCamera;
    }
    bool inView(const Scene&, const Intersection&) const override { return hasCamera && seen; }
    void playSound(const char* name, const Vector3* position) override
    {
        sounds.push_back(std::string(name) + (position ? " 3d" : " global"));
    }
    void captureTime(FrameTimeStep& out, double override) const override
    {
        out = FrameTimeStep{};
        out.game.step = out.world.step = out.real.step = override >= 0.0 ? override : step;
    }
    // Notes each quad's used flag and fields, then clamps its colour in place as the batch does.
    void drawQuads(std::span<ParticleQuadElement> quads, Material&, int32_t kind, bool overlay) override
    {
        Draw draw{int32_t(quads.size()), kind, overlay, {}};
        for (ParticleQuadElement& q : quads) {
            const auto* fields = reinterpret_cast<const uint8_t*>(&q.left);
            draw.elements.push_back(q.used);
            draw.elements.insert(draw.elements.end(), fields, fields + (sizeof q - offsetof(ParticleQuadElement, left)));
            for (float* c : {&q.red, &q.green, &q.blue, &q.alpha})
                *c = std::clamp(*c, 0.0f, 1.0f);
        }
        draws.push_back(std::move(draw));
    }

    struct Draw {
        int32_t quads;
        int32_t kind;
        bool overlay;
        std::vector<uint8_t> elements;
    };
    RenderList list;
    int32_t detail = 2;
    bool screen = false;
    bool onScreen = true;
    bool hasCamera = true;
    bool seen = true;
    Vector3 cameraAt{0.0f, 0.0f, -10.0f};
    double step = 0.0;
    std::vector<std::string> sounds;
    std::vector<Draw> draws;
};

// Scene members whose particles are real particle objects on the fixture's effects.
class ParticleMembers : public TestMembers {
public:
    ParticleMembers(ParticleDataManager& effects, ParticleHost& host) : effects_(effects), host_(host) {}
    GameObject* createParticle(Scene& scene, const char* dataName, const char* name) override
    {
        return Particle::createInScene(false, effects_.findOrCreate(dataName), host_, &scene, name);
    }
    bool initializeParticle(GameObject& particle, const Pose& pose, const Vector3& size) override
    {
        auto& p = static_cast<Particle&>(particle);
        p.initialize(pose, false);
        return p.setSize(size);
    }

private:
    ParticleDataManager& effects_;
    ParticleHost& host_;
};

// A scene "town" with the effect "fire": one looping layer emitting 10 particles a second
// that live 10 s and do not move, with a sound; and "sparks", whose particles live a few
// hundredths of a second, fall and are redder than full red.
class ParticleObjectFixture : public SceneFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    static void fireEffect(KzParticleData& effect);
    static std::vector<uint8_t> effectBytes(const KzParticleData& effect);
    Particle* create(const char* name, const char* effect = "fire", Pose pose = {});
    // One frame of the given length: the sub-step updates, then the frame update.
    void step(Particle& particle, double seconds);

    ParticleDataManager effects{db, context};
    TestParticleHost host;
    ParticleMembers realParticles{effects, host};
    Scene* scene = nullptr;
};

} // namespace qm::test

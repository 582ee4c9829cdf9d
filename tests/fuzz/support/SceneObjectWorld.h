/*
 * Builds one particle effect and one sprite model in memory and hands out objects made from them.
 * The constructor writes each description to a stream, rewinds it and loads it through the entry
 * of a manager's record, so the objects start from headers that went through the readers. The two
 * null hosts then answer what the objects ask of an engine.
 */
#pragma once

// An effect and a sprite model read from memory and hosts without an engine: what the
// saved records of particle objects and sprites are read against in their harnesses and seeds.
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "model/KzModelSprite.h"
#include "model/ModelDataManager.h"
#include "model/ModelHeader.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceContext.h"
#include "scene/particle/Particle.h"
#include "scene/particle/ParticleDataManager.h"
#include "scene/particle/ParticleHost.h"
#include "scene/sprite/Sprite.h"
#include "scene/sprite/SpriteHost.h"
#include "support/RecordingSession.h"

#include <memory>

namespace qm::fuzz {

// No renderer, camera or sound: objects step and draw nothing.
class NullParticleHost final : public ParticleHost {
public:
    RenderList* renderList() override { return nullptr; }
    int32_t graphicsDetail() const override { return 2; }
    bool screenCamera() const override { return false; }
    bool visibleOnScreen(const GameObject&) const override { return true; }
    bool cameraPosition(const Scene&, Vector3&) const override { return false; }
    bool inView(const Scene&, const Intersection&) const override { return false; }
    void playSound(const char*, const Vector3*) override {}
    // Clears the whole step first, then gives game, world and real time the same value: an
    // override of 0.016 sets all three to 0.016, while zero, a negative value or NaN gives 0.
    void captureTime(FrameTimeStep& out, double override) const override
    {
        out = FrameTimeStep{};
        out.game.step = out.world.step = out.real.step = override > 0.0 ? override : 0.0;
    }
    void drawQuads(std::span<ParticleQuadElement>, Material&, int32_t, bool) override {}
};

class NullSpriteHost final : public SpriteHost {
public:
    RenderList* renderList() override { return nullptr; }
    bool spritesShown() const override { return false; }
    bool drawQuad(int32_t, float, float, float, float, const TextureHandle&) override { return true; }
    // The override is ignored, unlike in the particle host: sprites get a default time step.
    void captureTime(FrameTimeStep& out, double) const override { out = FrameTimeStep{}; }
};

// "sparks": one looping layer that emits ten particles a second, each living two seconds.
// "screen": a sprite model of the elements background, bg-sky and door.
class SceneObjectWorld {
public:
    SceneObjectWorld()
    {
        KzParticleData sparks;
        fillSparks(sparks);
        MemoryStream effect(true);
        sparks.write(effect);
        // Writing leaves the position behind the last byte, and loadHeader has to start at the
        // first.
        effect.setPosition(0);
        effectRecord = &effects.findOrCreate("sparks");
        // The header comes from a stream and not from a package, so the flag is cleared by hand
        // before the load.
        effectRecord->entry().clearFlags(ResourceEntryBase::UNAVAILABLE);
        effectRecord->entry().loadHeader(&effect);

        KzModelSprite screen;
        for (const char* id : {"background", "bg-sky", "door"}) {
            SpriteElement e;
            e.id = id;
            e.texture = std::string(id) + "-picture";
            e.dx = e.dy = 64;
            screen.sprites.push_back(e);
        }
        MemoryStream header(true);
        writeModelHeader(header, screen);
        header.setPosition(0);
        spriteRecord = &models.findOrCreate("screen");
        spriteRecord->entry().clearFlags(ResourceEntryBase::UNAVAILABLE);
        spriteRecord->entry().loadHeader(&header);
    }

    static void fillSparks(KzParticleData& effect)
    {
        effect.name = "sparks";
        effect.mode = KzParticleData::Emitters;
        effect.maxParticles = 50;
        effect.timeScale = 1.0f;
        effect.scale = 1.0f;
        effect.layers.resize(1);
        ParticleLayerData& l = effect.layers[0];
        l.emitter.name = "spark";
        l.emitter.cycleDuration = 1.0f;
        l.emitter.loop = 1;
        // The curve climbs evenly from 0 to 10 over the one-second cycle instead of holding a
        // constant 10. Dividing by kSamples - 1 puts exactly 10 in the last sample.
        for (int32_t k = 0; k < ParticleCurve::kSamples; ++k)
            l.emitter.emission[0].samples[size_t(k)] = 10.0 * k / double(ParticleCurve::kSamples - 1);
        // Both curves of the pair are equal, as for lifetime and size below, so it makes no
        // difference which one is used.
        l.emitter.emission[1] = l.emitter.emission[0];
        l.emitter.lifetime[0].fill(2.0);
        l.emitter.lifetime[1].fill(2.0);
        l.emitter.size[0].fill(1.0);
        l.emitter.size[1].fill(1.0);
        l.motion.curves[ParticleMotionBlock::Size].fill(0.5);
    }

    // Standalone objects take no repository slot and need no scene.
    std::unique_ptr<Particle> particle(const char* name)
    {
        // The first argument is true just when no name is given. The record and the host go in by
        // reference and stay with this world.
        return std::unique_ptr<Particle>(Particle::createStandalone(name == nullptr, *effectRecord, particleHost, name));
    }
    std::unique_ptr<Sprite> sprite(const char* name)
    {
        return std::unique_ptr<Sprite>(Sprite::createInScene(name == nullptr, *spriteRecord, spriteHost, nullptr, name));
    }

    // The order of these members matters: db takes paths, context takes db, clocks and session,
    // and both managers take context. Each is therefore built after what it uses and destroyed
    // before it.
    AppPaths paths;
    FilePackageDBData db{paths};
    TimeManager clocks;
    test::RecordingSession session;
    ResourceContext context{db, clocks, session};
    ParticleDataManager effects{db, context};
    ModelDataManager models{context};
    NullParticleHost particleHost;
    NullSpriteHost spriteHost;
    // Both point at records the managers returned by reference; the constructor sets them, and
    // they aren't deleted here.
    Particle::Record* effectRecord = nullptr;
    Sprite::Record* spriteRecord = nullptr;
};

} // namespace qm::fuzz

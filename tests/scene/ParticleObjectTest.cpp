#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "ParticleObjectFixture.h"
#include "core/math/Random.h"
#include "core/math/ShortRandom.h"
#include "render/RenderListEntry.h"
#include "scene/particle/ParticleContext.h"
#include "scene/particle/ParticleSimulation.h"
#include "script/ScriptReleaseQueue.h"

#include <cstring>

namespace qm::test {
namespace {

class ParticleObjectTest : public ParticleObjectFixture {
protected:
    int32_t countLogged(const std::string& text) const
    {
        int32_t n = 0;
        for (const LogRecord& record : log.records())
            n += record.text == text ? 1 : 0;
        return n;
    }
    // The scene camera's area walk found every layer of the object visible.
    void seenByTheAreas(const Particle& p)
    {
        ASSERT_GE(p.pvsIndex(), 0);
        for (auto& element : scene->visibility().objects[size_t(p.pvsIndex())]->elements)
            element.visible = true;
    }
    // Two pushed objects "near" and "far" of one effect, stepped and seen by the areas; their
    // effect's render-list context.
    ParticleContext* twoSeenObjects(Particle*& near, Particle*& far)
    {
        near = create("near");
        far = create("far");
        if (!near->push() || !far->push())
            return nullptr;
        step(*near, 0.5);
        step(*far, 0.5);
        seenByTheAreas(*near);
        seenByTheAreas(*far);
        return static_cast<ParticleContext*>(near->effect()->renderEntry->context());
    }
    // Steps until the layer holds at least n particles, then drops the extra ones.
    void liveParticles(Particle& p, size_t n)
    {
        for (int i = 0; i < 100 && p.layers()[0]->particleCount() < n; ++i)
            step(p, 0.1);
        ParticleSimulation& sim = *p.layers()[0]->simulation();
        while (sim.particles().size() > n)
            sim.remove(sim.particles().size() - 1, p.ownerState());
        ASSERT_EQ(sim.particles().size(), n);
    }
};

TEST_F(ParticleObjectTest, PushingTwiceAndPoppingUnpushedAreRefused)
{
    Particle* p = create("torch");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->layers().size(), 1u);
    ASSERT_TRUE(p->push());
    EXPECT_NE(host.list.registered().first, nullptr); // the effect's context joined the list
    EXPECT_FALSE(p->push());
    EXPECT_TRUE(logged("Can't push particle [torch] twice"));
    EXPECT_TRUE(p->flags() & Particle::kPushed);

    EXPECT_TRUE(p->pop());
    EXPECT_EQ(host.list.registered().first, nullptr); // the last object took the context out
    EXPECT_FALSE(p->pop());
    EXPECT_TRUE(logged("Can't pop particle [torch]: push first"));
}

TEST_F(ParticleObjectTest, OnlyMovesBeyondATenthSetTheChangeFlags)
{
    Particle* p = create("torch");
    ASSERT_NE(p, nullptr);
    const uint32_t changes = Particle::kPoseChanged | Particle::kAreaUpdate | Particle::kBoundsStale;
    const struct {
        float x;
        bool flagged;
    } cases[] = {{0.05f, false}, {0.2f, true}, {0.25f, false}};
    for (const auto& c : cases) {
        p->setFlags(p->flags() & ~changes);
        Pose pose;
        pose.translation = {c.x, 0.0f, 0.0f};
        EXPECT_TRUE(p->setWorldPose(pose));
        EXPECT_EQ((p->flags() & changes) == changes, c.flagged) << c.x;
        EXPECT_EQ(p->flags() & changes, c.flagged ? changes : 0u) << c.x;
        EXPECT_FLOAT_EQ(p->inversePose().translation.x, -c.x); // the pose itself is always taken
    }
}

TEST_F(ParticleObjectTest, HidingPopsAndShowingPushes)
{
    Particle* p = create("torch");
    ASSERT_TRUE(p->push());
    EXPECT_FALSE(p->setVisible(false, false));
    EXPECT_TRUE(logged("Hide particle [torch] (fire)"));
    EXPECT_FALSE(p->flags() & Particle::kPushed);
    EXPECT_TRUE(p->setVisible(true, false));
    EXPECT_TRUE(logged("Show particle [torch] (fire)"));
    EXPECT_TRUE(p->flags() & Particle::kPushed);
    EXPECT_TRUE(p->setVisible(true, false)); // no change, no message
    EXPECT_EQ(countLogged("Show particle [torch] (fire)"), 1);
}

// The layer's four parameters and three words replace what the material's initialisation
// chose, and come back on every push.
TEST_F(ParticleObjectTest, PushGivesTheLayerMaterialItsSettings)
{
    Particle* p = create("torch");
    ASSERT_NE(p, nullptr);
    ParticleLayerData& d = p->effect()->layers[0];
    d.materialParameters = {0.25f, 0.5f, 0.75f, 0.5f};
    d.stateWord = 3;
    d.blendMode = 4;
    d.thirdStateWord = 2;
    ASSERT_TRUE(p->push());
    Material& m = p->layers()[0]->material;
    EXPECT_EQ(m.color(Material::Ambient), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 0.5f}));
    EXPECT_FLOAT_EQ(m.opacityCopy(), 0.5f);
    EXPECT_EQ(m.envMap(), 3);
    EXPECT_EQ(m.blendMode(), 4);
    EXPECT_EQ(m.depthFunction(), 2);
    ASSERT_TRUE(p->pop());
    m.setBlendMode(0);
    m.color(Material::Ambient) = {1, 1, 1, 1};
    ASSERT_TRUE(p->push());
    EXPECT_EQ(m.blendMode(), 4);
    EXPECT_FLOAT_EQ(m.color(Material::Ambient)[2], 0.75f);
}

TEST_F(ParticleObjectTest, AnEffectAboveTheDetailLevelIsDisabledOnce)
{
    Particle* p = create("smoke", "thin");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->push());
    EXPECT_FALSE(p->updateVisibility());
    EXPECT_FALSE(p->updateVisibility());
    EXPECT_EQ(countLogged("Disable particle [smoke] (class [thin]): current graphics details too low"), 1);
    EXPECT_FALSE(p->flags() & (Particle::kVisible | Particle::kPushed));
}

TEST_F(ParticleObjectTest, ARestartPlaysTheSoundAtTheNextEmissionOnly)
{
    Particle* p = create("torch");
    ASSERT_TRUE(p->push());
    step(*p, 0.5);
    EXPECT_EQ(host.sounds, std::vector<std::string>{"crackle 3d"}); // a new object starts restarted
    step(*p, 0.5);
    EXPECT_EQ(host.sounds.size(), 1u);
    FrameTimeStep still;
    host.captureTime(still, 0.0);
    p->restartEmitters(still);
    step(*p, 0.5);
    EXPECT_EQ(host.sounds.size(), 2u);
    step(*p, 0.5);
    EXPECT_EQ(host.sounds.size(), 2u);
}

TEST_F(ParticleObjectTest, PausedObjectsStopEmittingWhileTheirParticlesMove)
{
    Particle* p = create("torch");
    ASSERT_TRUE(p->push());
    step(*p, 0.5);
    const size_t live = p->layers()[0]->particleCount();
    ASSERT_GT(live, 0u);
    EXPECT_TRUE(p->setPaused(true, false));
    EXPECT_TRUE(logged("Pause particle [torch] (fire)"));
    step(*p, 0.5);
    EXPECT_EQ(p->layers()[0]->particleCount(), live);
    EXPECT_GT(p->layers()[0]->particles()->front().t, 0.0f);
}

// The save record from the table of offsets: header, one layer with three particles.
TEST_F(ParticleObjectTest, SaveRecordHasTheTableLayoutAndLoadsUnpushed)
{
    Particle* p = create("a");
    ASSERT_TRUE(p->push());
    liveParticles(*p, 3);
    ASSERT_EQ(p->ownerState().liveCount, 3);
    MemoryStream saved;
    const int32_t written = p->writeState(saved);
    const int32_t header = 4 + 2 + 1 + 108 + 2 + 12 + 12 + 4 + 4 + 4;
    const int32_t layer = 4 + IntersectionOBBox::kStreamSize + 72 + 4 + 3 * 272 + 4 + 16;
    ASSERT_EQ(written, header + layer);
    const uint8_t* b = saved.data();
    const auto u32 = [&](int32_t at) {
        uint32_t v;
        std::memcpy(&v, b + at, 4);
        return v;
    };
    EXPECT_EQ(u32(0), 3u);
    EXPECT_EQ(b[4] | (b[5] << 8), 1);
    EXPECT_EQ(b[6], 'a');
    EXPECT_EQ(u32(header - 8), p->flags());
    EXPECT_EQ(u32(header - 4), 1u);
    EXPECT_EQ(u32(header), p->layers()[0]->flags);
    EXPECT_EQ(u32(header + 4 + 112 + 72), 3u);
    EXPECT_EQ(u32(header + layer - 20), 0u); // layer index

    Particle* q = Particle::createInScene(true, effects.findOrCreate("fire"), host, scene, nullptr);
    ASSERT_NE(q, nullptr);
    saved.seek(0, 0);
    EXPECT_EQ(q->readState(saved), written);
    EXPECT_EQ(q->instanceName(), "a");
    EXPECT_EQ(q->ownerState().liveCount, 3);
    ASSERT_EQ(q->layers().size(), 1u);
    EXPECT_EQ(q->layers()[0]->particleCount(), 3u);
    EXPECT_FALSE(q->flags() & Particle::kPushed);
    EXPECT_TRUE(q->flags() & Particle::kPlaced);
    delete q;
}

TEST_F(ParticleObjectTest, BrokenSaveRecordsAreRefused)
{
    Particle* p = create("a");
    ASSERT_TRUE(p->push());
    liveParticles(*p, 1);
    MemoryStream saved;
    const int32_t written = p->writeState(saved);
    std::vector<uint8_t> bytes(saved.data(), saved.data() + written);
    const int32_t layerIndexAt = written - 20;
    const int32_t layerCountAt = 4 + 2 + 1 + 108 + 2 + 12 + 12 + 4 + 4;
    struct Case {
        const char* what;
        int32_t size;
        int32_t patchAt;
        uint32_t value;
    };
    const Case cases[] = {{"cut in the header", 50, -1, 0},
                          {"cut in the particles", written - 100, -1, 0},
                          {"cut in the reserved values", written - 1, -1, 0},
                          {"layer index of another layer", written, layerIndexAt, 1},
                          {"more layers than the effect", written, layerCountAt, 2},
                          {"particle count past the end", written, layerCountAt + 4 + 4 + 112 + 72, 0x10000},
                          {"negative live count", written, 0, 0x80000001u}};
    for (const Case& c : cases) {
        std::vector<uint8_t> patched = bytes;
        if (c.patchAt >= 0)
            std::memcpy(patched.data() + c.patchAt, &c.value, 4);
        MemoryStream in(patched.data(), c.size);
        Particle* q = Particle::createInScene(true, effects.findOrCreate("fire"), host, scene, nullptr);
        EXPECT_LT(q->readState(in), 0) << c.what;
        delete q;
    }
}

TEST_F(ParticleObjectTest, AStandaloneObjectDrawsEveryParticleWithoutACamera)
{
    host.hasCamera = false;
    Particle* p = Particle::createStandalone(false, effects.findOrCreate("fire"), host, "overlay");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->id(), 0); // no repository slot
    p->initialize(Pose{}, false);
    ASSERT_TRUE(p->push());
    step(*p, 0.5);
    const size_t live = p->layers()[0]->particleCount();
    ASSERT_GT(live, 0u);
    EXPECT_EQ(p->renderToOverlay(), 0);
    ASSERT_EQ(host.draws.size(), 1u);
    EXPECT_EQ(size_t(host.draws[0].quads), live);
    EXPECT_TRUE(host.draws[0].overlay);
    EXPECT_FALSE(Particle::createStandalone(false, effects.findOrCreate("missing"), host, "none"));
    delete p;
}

// The quads the motion step writes while every particle of a layer is drawn against those the
// layer copies from its records (the simulation's general path writes none): the same quads
// over frames of one, two and five motion sub-steps with deaths in each, colours the host
// clamps in the quads it is given, and a frame drawn twice.
TEST_F(ParticleObjectTest, QuadsWrittenByTheMotionStepAreThoseOfTheRecords)
{
    std::vector<std::vector<uint8_t>> drawn[2];
    for (int general = 0; general < 2; ++general) {
        ParticleSimulation::setGeneralPath(general == 1);
        seedRandom(4357);
        seedShortRandom(1);
        host.draws.clear();
        Particle* p = Particle::createStandalone(false, effects.findOrCreate("sparks"), host, "overlay");
        ASSERT_NE(p, nullptr);
        p->initialize(Pose{}, false);
        ASSERT_TRUE(p->push());
        for (int frame = 0; frame < 30; ++frame) {
            step(*p, frame % 3 == 0 ? 0.005 : frame % 3 == 1 ? 1.0 / 60.0 : 0.05);
            p->renderToOverlay();
            if (frame % 5 == 0)
                p->renderToOverlay();
        }
        for (const auto& d : host.draws)
            drawn[general].push_back(d.elements);
        delete p;
    }
    ParticleSimulation::setGeneralPath(false);
    EXPECT_EQ(drawn[0].size(), 36u);
    EXPECT_TRUE(drawn[0] == drawn[1]);
}

TEST_F(ParticleObjectTest, TheContextDrawsLayersLevelByLevel)
{
    Particle* near = nullptr;
    Particle* far = nullptr;
    ParticleContext* context = twoSeenObjects(near, far);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->isActive());
    near->setRenderKey(5);
    EXPECT_EQ(context->render(2, 0, 0), -1);
    EXPECT_EQ(context->render(1, 0, 1), 0);
    EXPECT_TRUE(host.draws.empty());
    EXPECT_EQ(context->render(1, 0, 0), 5); // far drawn, near asks for level 5
    EXPECT_EQ(host.draws.size(), 1u);
    EXPECT_EQ(context->render(1, 5, 0), 0);
    EXPECT_EQ(host.draws.size(), 2u);

    host.seen = false; // no particle in the camera's view: nothing is shown
    EXPECT_FALSE(context->isActive());
    host.seen = true;
    scene->visibility().objects[size_t(far->pvsIndex())]->elements[0].visible = false;
    EXPECT_TRUE(context->isActive());
    EXPECT_FALSE(far->flags() & Particle::kShown); // its area is not seen
    EXPECT_TRUE(near->flags() & Particle::kShown);
}

// The context walks a copy of its objects, as one may pop itself on the way; a frame's walk
// allocates nothing once the copy's storage is there, and the last object popping takes the
// context with it safely.
TEST_F(ParticleObjectTest, TheContextsWalkAllocatesNothingAndOutlivesItsLastObject)
{
    Particle* near = nullptr;
    Particle* far = nullptr;
    ParticleContext* context = twoSeenObjects(near, far);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->isActive());
    const uint64_t before = allocationCount();
    EXPECT_TRUE(context->isActive());
    EXPECT_EQ(allocationCount(), before);

    Particle* thin = create("smoke", "thin");
    ASSERT_TRUE(thin->push());
    ObjectContext* alone = thin->effect()->renderEntry->context();
    EXPECT_FALSE(alone->isActive());
    EXPECT_EQ(thin->effect()->renderEntry, nullptr);
    EXPECT_FALSE(thin->flags() & Particle::kPushed);
}

// The frame asks the render list which effects are active inside its walk: an effect above
// the detail level whose last object pops itself there leaves the list at once and is freed
// at the safe point, and the list's walk goes on over the other effects.
TEST_F(ParticleObjectTest, AnEffectLeavingTheRenderListInItsWalkIsFreedAfterIt)
{
    Particle* near = nullptr;
    Particle* far = nullptr;
    ASSERT_NE(twoSeenObjects(near, far), nullptr);
    Particle* thin = create("smoke", "thin");
    ASSERT_TRUE(thin->push());
    {
        const ScriptCallScope walk;
        host.list.refreshActiveFlags();
        EXPECT_EQ(thin->effect()->renderEntry, nullptr);
        EXPECT_EQ(ScriptReleaseQueue::pending(), 1u);
    }
    EXPECT_TRUE(near->effect()->renderEntry->active());
    ScriptReleaseQueue::drain();
    EXPECT_EQ(ScriptReleaseQueue::pending(), 0u);
}

TEST_F(ParticleObjectTest, TeleportAndRenameReportWhatTheyCannotDo)
{
    Particle* a = create("a");
    create("b");
    EXPECT_FALSE(a->teleport("nowhere", 1.0f));
    EXPECT_TRUE(logged("Required waypoint with name [nowhere] to execute TELEPORT for particle object [a]"));
    EXPECT_FALSE(a->rename("b"));
    EXPECT_TRUE(logged("Particle with name [a] already exist in this scene"));
    EXPECT_TRUE(a->rename("c"));
    EXPECT_EQ(scene->findParticle("c"), a);
}

TEST_F(ParticleObjectTest, AnEffectWithoutLayersLoadsAndDrawsNothing)
{
    Particle* p = create("quiet", "empty");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->push());
    step(*p, 0.5);
    EXPECT_TRUE(p->layers().empty());
    auto* context = static_cast<ParticleContext*>(p->effect()->renderEntry->context());
    EXPECT_EQ(context->render(1, 0, 0), 0);
    EXPECT_TRUE(host.draws.empty());
}

} // namespace
} // namespace qm::test

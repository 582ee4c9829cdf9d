/*
 * Drives one particle and one sprite, both created without a scene, from Lua snippets and checks
 * what the scripts get back and what is logged. The fixture registers the two script classes,
 * starts the script host, fills the resource records by hand, creates the objects and stores them
 * as Lua globals. Each test then runs a chunk that leaves its results in globals and reads them
 * back as strings. The fixture owns both objects through raw pointers, while the Lua globals hold
 * handles that can outlive them.
 */
#include "ScriptFixture.h"

#include "core/time/TimeManager.h"
#include "model/KzModelSprite.h"
#include "resources/manager/ResourceContext.h"
#include "resources/manager/ResourceKinds.h"
#include "scene/particle/Particle.h"
#include "scene/particle/ParticleHost.h"
#include "scene/particle/ParticleScriptBinding.h"
#include "scene/sprite/Sprite.h"
#include "scene/sprite/SpriteHost.h"
#include "scene/sprite/SpriteScriptBinding.h"
#include "script/ScriptBinding.h"
#include "script/ScriptRegistrations.h"
#include "support/RecordingSession.h"

#include <luabind/luabind.hpp>

namespace qm::test {
namespace {

// Offers no render list, camera position or view hit and ignores drawing, sound and time capture,
// so a particle can run with no renderer behind it.
class QuietParticleHost : public ParticleHost {
public:
    RenderList* renderList() override { return nullptr; }
    int32_t graphicsDetail() const override { return 2; }
    bool screenCamera() const override { return false; }
    bool visibleOnScreen(const GameObject&) const override { return true; }
    bool cameraPosition(const Scene&, Vector3&) const override { return false; }
    bool inView(const Scene&, const Intersection&) const override { return false; }
    void playSound(const char*, const Vector3*) override {}
    void captureTime(FrameTimeStep&, double) const override {}
    void drawQuads(std::span<ParticleQuadElement>, Material&, int32_t, bool) override {}
};

// spritesShown() stays false here, yet an element still reads as visible after element_show, so
// element_visible does not depend on this answer.
class QuietSpriteHost : public SpriteHost {
public:
    RenderList* renderList() override { return nullptr; }
    bool spritesShown() const override { return false; }
    bool drawQuad(int32_t, float, float, float, float, const TextureHandle&) override { return false; }
    void captureTime(FrameTimeStep&, double) const override {}
};

// Scripts reach a standalone particle as "Particle" and a sprite without a scene as "Sprite".
class ParticleSpriteScriptTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        host.registrations().set(ScriptRegistrations::kParticle, registerParticleScriptClass);
        host.registrations().set(ScriptRegistrations::kSprite, registerSpriteScriptClass);
        ASSERT_TRUE(start({{"main", "function system_reset() end\n"}})) << ::testing::PrintToString(logTexts());
        // The record is given default data and flagged as loaded directly, so creating the
        // particle needs no resource file.
        effect.entry().setData(std::make_unique<KzParticleData>());
        effect.entry().setFlags(ResourceEntryBase::HEADER_LOADED);
        auto model = std::make_unique<KzModelData>();
        auto sprites = std::make_unique<KzModelSprite>();
        // The only element of the sprite: the script test expects a count of 1 and this id at
        // index 0.
        SpriteElement door;
        door.id = "door";
        sprites->sprites.push_back(door);
        model->model = std::move(sprites);
        screen.entry().setData(std::move(model));
        screen.entry().setFlags(ResourceEntryBase::HEADER_LOADED);
        spark = Particle::createStandalone(false, effect, particles, "spark");
        ASSERT_NE(spark, nullptr);
        spark->initialize(Pose{}, false);
        hall = Sprite::createInScene(false, screen, sprites_, nullptr, "hall");
        ASSERT_NE(hall, nullptr);
        hall->initialize(Pose{});
        // The handles can be stored only once start() has succeeded and both objects exist.
        luabind::globals(host.state())["spark"] = scriptValue(host.state(), spark);
        luabind::globals(host.state())["hall"] = scriptValue(host.state(), hall);
    }
    void TearDown() override
    {
        // Either pointer may be null here, after a failed SetUp() or a test that released the
        // objects itself; deleting null does nothing.
        delete spark;
        delete hall;
        ScriptFixture::TearDown();
    }

    // Declared ahead of the context, and the context ahead of the records, because each is built
    // from the ones before it and members are destroyed in reverse order.
    TimeManager clocks;
    RecordingSession session;
    ResourceContext context{db, clocks, session};
    Particle::Record effect{resourceKind(RK_PARTICLE), "sparks", context};
    Sprite::Record screen{resourceKind(RK_MODEL), "screen", context};
    QuietParticleHost particles;
    QuietSpriteHost sprites_;
    Particle* spark = nullptr;
    Sprite* hall = nullptr;
};

TEST_F(ParticleSpriteScriptTest, ParticleScriptsPauseResetAndReportWhatTheyCannotReach)
{
    ASSERT_TRUE(exec("kind = spark:classof(); v = tostring(spark.visible)")) << lastError;
    EXPECT_EQ(global("kind"), "Particle");
    EXPECT_EQ(global("v"), "false"); // standalone and not pushed
    ASSERT_TRUE(exec("spark.pause = true; p = tostring(spark.pause)")) << lastError;
    EXPECT_EQ(global("p"), "true");
    // The object's own name is in brackets, the name of its resource record in parentheses.
    EXPECT_TRUE(logged("Pause particle [spark] (sparks)"));
    // Without a scene the teleport returns false and logs twice: once for the waypoint search,
    // once for the waypoint it needed.
    ASSERT_TRUE(exec("spark:reset(); t = tostring(spark:teleport('gate', 1))")) << lastError;
    EXPECT_EQ(global("t"), "false");
    EXPECT_TRUE(logged("Can't search waypoints: Create scene first"));
    EXPECT_TRUE(logged("Required waypoint with name [gate] to execute TELEPORT for particle object [spark]"));
    // unlink() reports true even though the link before it failed and nothing was attached.
    ASSERT_TRUE(exec("l = tostring(spark:link_object('door', 'hinge')); u = tostring(spark:unlink())")) << lastError;
    EXPECT_EQ(global("l"), "false");
    EXPECT_EQ(global("u"), "true");
    EXPECT_TRUE(logged("Particle [spark] link: Can't find parent object [door] to link"));
    // A sprite named hall does exist; the call is refused because of the particle, not the name.
    ASSERT_TRUE(exec("h = tostring(spark:hide_sprite('hall'))")) << lastError;
    EXPECT_EQ(global("h"), "false");
    EXPECT_TRUE(logged("script_hide_sprite: Particle [spark] is NOT 3d object"));
}

TEST_F(ParticleSpriteScriptTest, SpriteScriptsReadElementsAndLists)
{
    ASSERT_TRUE(exec("kind = hall:classof(); n = hall:element_count(); e = hall:element_name(0)")) << lastError;
    EXPECT_EQ(global("kind"), "Sprite");
    EXPECT_EQ(global("n"), "1");
    EXPECT_EQ(global("e"), "door");
    // Indices start at 0, so the count itself is one past the end: the script gets "none" and a
    // log line rather than an error.
    ASSERT_TRUE(exec("o = hall:object_name(hall:object_count()); v = tostring(hall:element_visible('door'))"))
        << lastError;
    EXPECT_EQ(global("o"), "none");
    EXPECT_EQ(global("v"), "false");
    EXPECT_TRUE(logged("Sprite [hall]: Invalid hide object list index"));
    ASSERT_TRUE(exec("hall:element_show('door'); v = tostring(hall:element_visible('door'))")) << lastError;
    EXPECT_EQ(global("v"), "true");
}

TEST_F(ParticleSpriteScriptTest, KeptHandlesOfReleasedObjectsAreRefused)
{
    delete spark;
    // Cleared so that TearDown() does not delete the object a second time.
    spark = nullptr;
    delete hall;
    hall = nullptr;
    // The chunk must still succeed: a call on a released object gives an explicit nil and a log
    // line. Returning no value at all would make tostring raise an error.
    ASSERT_TRUE(exec("r = tostring(spark:reset()); s = tostring(hall:element_count())")) << lastError;
    EXPECT_EQ(global("r"), "nil");
    EXPECT_EQ(global("s"), "nil");
    EXPECT_TRUE(logged("Particle: object was released"));
    EXPECT_TRUE(logged("Sprite: object was released"));
}

} // namespace
} // namespace qm::test

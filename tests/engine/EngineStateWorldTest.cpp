// The whole engine in this process on the demo data, as the engine-state fuzz harness runs
// it: a save of the room restores, a save whose state was cut short is refused and the
// engine restores the good save after it; members that a save left out of their scene's
// lists go before their scene.
#include "fuzz/support/SaveStateMutator.h"
#include "support/EngineStateWorld.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(EngineStateWorld, SavesOfTheRoomRestoreABrokenOneIsRefusedAndUnlistedMembersGoFirst)
{
    EngineStateWorld world;
    ASSERT_TRUE(world.started());
    ASSERT_TRUE(world.enterRoom());
    world.frames(30);
    const std::vector<uint8_t> saved = world.save("entered");
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(world.restore(saved));
    EXPECT_EQ(world.engine.session->sceneName(), "demo_room");
    world.frames(2);

    // The engine flags and the session's header value, then nothing.
    std::vector<uint8_t> broken = saved;
    const size_t size = fuzz::mutateSaveState(broken.data(), broken.size(), broken.size(),
                                              [](uint8_t*, size_t, size_t) { return size_t(12); });
    ASSERT_GT(size, 0u);
    broken.resize(size);
    EXPECT_FALSE(world.restore(broken));
    EXPECT_EQ(world.engine.session->currentScene(), nullptr);
    EXPECT_TRUE(world.restore(saved));
    EXPECT_NE(world.engine.session->currentScene(), nullptr);

    // Members that no list of their scene names: restored as objects of their own, they go
    // before their scene when the next restore ends the game, and at the engine's end.
    world.frames(240);
    const std::vector<uint8_t> unlisted = world.saveUnlisted("unlisted");
    ASSERT_FALSE(unlisted.empty());
    EXPECT_TRUE(world.restore(unlisted));
    world.frames(2);
    EXPECT_TRUE(world.restore(saved));
    EXPECT_TRUE(world.restore(unlisted));
}

} // namespace
} // namespace qm::test

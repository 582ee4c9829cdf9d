// Timed effects and following, on the test's world clock.
#include "OverlayFixture.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

// Sets effects, following and scrolling on one item, advances the world clock with tick and reads
// the item's fields back. SetUp starts an overlay whose script counts calls of onAct and binds
// that function to the item's action event, so actions() tells how often an effect reported its
// end. Expected values follow from the sum of the ticks since the effect was set.
struct StillFrameEffectsTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        ASSERT_TRUE(startOverlay({}, "actions = 0 function onAct(img) actions = actions + 1 end"));
        item_ = overlay().create("fx");
        item_->setEvent(S_EVENT_ACTION, "onAct");
    }
    int actions() { return std::stoi(global("actions")); }
    StillFrameDataItem* item_ = nullptr;
};

TEST_F(StillFrameEffectsTest, ShowFromHalfAlphaEndsAfterHalfTheDuration)
{
    // The fade runs at 1 / duration per second whatever alpha it starts from: 0.5 + 0.5 / 2 = 0.75
    // after half a second, and 1.0 after one second of the two.
    item_->color.a = 0.5f;
    item_->setEffect(SFE_SHOW, 2.0f);
    tick(0.5);
    EXPECT_NEAR(item_->color.a, 0.75f, 1e-5f);
    EXPECT_EQ(actions(), 0);
    tick(0.5);
    EXPECT_FLOAT_EQ(item_->color.a, 1.0f);
    EXPECT_EQ(actions(), 1);
    EXPECT_FALSE(item_->testEffect(SFE_SHOW));
}

TEST_F(StillFrameEffectsTest, HideEndsInvisibleAndAShowAfterItStartsFromZero)
{
    item_->setEffect(SFE_HIDE, 1.0f);
    tick(1.0);
    EXPECT_FALSE(item_->visible);
    EXPECT_EQ(item_->color.a, 0.0f);
    item_->setEffect(SFE_SHOW, 1.0f);
    tick(0.25);
    EXPECT_TRUE(item_->visible);
    EXPECT_NEAR(item_->color.a, 0.25f, 1e-5f);
}

TEST_F(StillFrameEffectsTest, AnInstantMoveLandsAtTheNextUpdateAndNoneStopsSilently)
{
    item_->mx = 300;
    item_->my = 200;
    item_->setEffect(SFE_MOVE, 0.0f);
    tick(0.01);
    EXPECT_EQ(item_->x, 300.0f);
    EXPECT_EQ(item_->y, 200.0f);
    EXPECT_EQ(actions(), 1);

    item_->mx = 0;
    item_->setEffect(SFE_MOVE, 1.0f);
    tick(0.5);
    EXPECT_FLOAT_EQ(item_->x, 150.0f);
    // Another second would have finished the move to 0; SFE_NONE leaves x halfway, and the count
    // stays at the 1 of the first move.
    item_->setEffect(SFE_NONE, 1.0f);
    tick(1.0);
    EXPECT_FLOAT_EQ(item_->x, 150.0f);
    EXPECT_EQ(actions(), 1);
}

TEST_F(StillFrameEffectsTest, AnimateStepsThroughTheCellsAndWraps)
{
    item_->animSpeed = 10;
    item_->setAnimFrames(4);
    item_->setEffect(SFE_ANIMATE, 10.0f);
    std::vector<int32_t> cells;
    for (int i = 0; i < 5; ++i) {
        // At 10 cells a second a cell lasts 0.1 s. The short first tick puts the samples mid-cell,
        // at 0.05, 0.15 and on to 0.45, where rounding cannot tip them over; the last is step 4,
        // which wraps to 0.
        tick(i == 0 ? 0.05 : 0.1);
        cells.push_back(item_->animationCell());
    }
    EXPECT_THAT(cells, ::testing::ElementsAre(0, 1, 2, 3, 0));
}

TEST_F(StillFrameEffectsTest, RefusedKindsAndFrameCountsLeaveTheItemAsItWas)
{
    for (const int32_t kind : {-1, 9, 1000}) {
        item_->setEffect(kind, 1.0f);
        EXPECT_FALSE(item_->testEffect(kind)) << kind;
    }
    EXPECT_EQ(item_->setAnimFrames(0), 1);
    EXPECT_EQ(item_->setAnimFrames(-3), 1);
    item_->animSpeed = 1000000;
    item_->setEffect(SFE_ANIMATE, 1.0f);
    tick(0.5);
    EXPECT_EQ(item_->animationCell(), 0);
}

TEST_F(StillFrameEffectsTest, AFreeAxisFollowsTheParentOnTheOtherOnly)
{
    StillFrameDataItem* parent = overlay().create("parent");
    parent->setRect(100, 100, 10, 10);
    item_->setRect(150, 120, 10, 10);
    ASSERT_TRUE(item_->attachImage(parent));
    // An ax this large frees the x axis, so x stays at 150; y keeps its distance from the parent,
    // 120 - 100 = 20, and becomes 300 + 20.
    item_->ax = 100000;
    parent->x = 400;
    parent->y = 300;
    tick(0.01);
    EXPECT_EQ(item_->x, 150.0f);
    EXPECT_EQ(item_->y, 320.0f);
    // The parent's deletion ends the following.
    overlay().remove(parent);
    EXPECT_EQ(item_->attachedImage(), nullptr);
    tick(0.01);
    EXPECT_EQ(item_->y, 320.0f);
}

TEST_F(StillFrameEffectsTest, AModelLinkFollowsItsZoneUntilTheObjectGoes)
{
    fake->objects["hero"] = 5;
    fake->zones["head"] = 2;
    fake->places[5] = {40, 60};
    ASSERT_TRUE(item_->attachModel("hero", "head"));
    // The object number sits in the low bits and the zone starts at bit 24: 0x02000005.
    EXPECT_EQ(item_->link(), 5u | 2u << 24);
    item_->ax = 1;
    tick(0.01);
    EXPECT_EQ(item_->x, 41.0f);
    EXPECT_EQ(item_->y, 60.0f);
    fake->places.clear();
    // Two ticks but one message: the failed lookup also clears the link, so the second tick has
    // nothing to report.
    tick(0.01);
    tick(0.01);
    EXPECT_EQ(loggedCount("Broken link to game object [5] at stillframe [fx]"), 1u);
    EXPECT_EQ(item_->link(), 0u);

    EXPECT_FALSE(item_->attachModel("hero", "nope"));
    EXPECT_TRUE(logged("model [hero] action name invalid: >>[nope]<< "));
    EXPECT_EQ(item_->link(), 0u);
    EXPECT_FALSE(item_->attachModel("nobody"));
    EXPECT_TRUE(logged("Can't find game object with name [nobody]"));
}

TEST_F(StillFrameEffectsTest, ScrollingMovesTheTextureRectangleByTheWorldStep)
{
    ASSERT_TRUE(run("img = stillframe:get('fx') img.frame.sx = 0.5"));
    tick(0.5);
    tick(0.5);
    EXPECT_FLOAT_EQ(item_->frame.x, 0.5f);
}

} // namespace
} // namespace qm::test

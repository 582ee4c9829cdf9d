// The overlay manager: names, hovering, mouse buttons and deleting items while handlers run.
#include "OverlayFixture.h"

#include "script/ScriptReleaseQueue.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

// Exercises the overlay's item manager through mouse movement, buttons, scripts and render-side
// handles, with most outcomes told by script handlers. The handlers below append "tag:name " to
// one global string, which events() reads and empties, so its text gives both which items were
// called and in what order. Hovering is worked out during an update, so cursor() moves the fake
// cursor and ticks, while buttons are passed straight to onMouseButton. Other tests delete or
// clear items while the overlay is walking them and check that the survivors, the links between
// items and the script's references stay consistent.
const char* const kHandlers = R"(
events = ""
local function note(tag) return function(img) events = events .. tag .. ":" .. img:getName() .. " " end end
onOver = note("over") onOut = note("out") onDown = note("down") onUp = note("up")
onDown1 = note("down1") onUp1 = note("up1") onAct = note("action")
function deleteSelf(img) stillframe:delete(img) events = events .. "tried " end
function deleteOther(img) stillframe:delete("b") events = events .. "deleted " end
)";

struct StillFrameDataTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        ASSERT_TRUE(startOverlay({}, kHandlers));
    }
    // Makes a 100 by 100 item with a handler for hover in, hover out and the press and release of
    // two buttons. Having handlers matters: an item without them is passed over when the hovered
    // one is chosen.
    StillFrameDataItem* button(const char* name, float x, float y, int32_t order = 0)
    {
        StillFrameDataItem* item = overlay().create(name);
        item->setRect(x, y, 100, 100);
        item->order = order;
        item->setEvent(S_EVENT_MOUSE_OVER, "onOver");
        item->setEvent(S_EVENT_MOUSE_OUT, "onOut");
        item->setEvent(S_EVENT_MOUSE_DOWN, "onDown");
        item->setEvent(S_EVENT_MOUSE_UP, "onUp");
        item->setEvent(S_EVENT_MOUSE1_DOWN, "onDown1");
        item->setEvent(S_EVENT_MOUSE1_UP, "onUp1");
        return item;
    }
    // Returns what the handlers wrote since the last call and clears it. Tests also call it
    // without using the result, to discard the hover events of their setup.
    std::string events()
    {
        std::string text = global("events");
        run("events = ''");
        return text;
    }
    // Places the cursor and runs one short update, since moving it alone fires no handler.
    void cursor(float x, float y)
    {
        fake->cx = x;
        fake->cy = y;
        tick(0.01);
    }
};

TEST_F(StillFrameDataTest, NamesAreUniqueWithoutCaseAndRefusalsAreLogged)
{
    ASSERT_TRUE(run(R"(
        a = stillframe:create("Menu")
        b = stillframe:create("menu")
        found = stillframe:get("MENU")
        n1 = stillframe:create(nil)
        n2 = stillframe:create("")
        absent = stillframe:get("nope")
        stillframe:delete("nope")
        stillframe:create("two")
        stillframe:delete("two")
        stillframe:create("three")
        count = stillframe.count
        same = found:getName() == a:getName()
    )"));
    // The log quotes the name as it was asked for, not the spelling of the item that already has
    // it.
    EXPECT_TRUE(logged(" stillframe:create(menu)  -> This name already used"));
    EXPECT_EQ(global("b"), "nil");
    EXPECT_EQ(global("same"), "true");
    EXPECT_TRUE(logged("stillframe: SF name is NULL PTR"));
    EXPECT_TRUE(logged("stillframe: SF name is EMPTY STRING"));
    EXPECT_TRUE(logged(" stillframe:get(nope) -> Can't find stillframe"));
    EXPECT_TRUE(logged("stillframe:del(nope)  -> Object with requested name not found"));
    // "Menu" and "three" remain: "two" was deleted and the refused creations added nothing.
    EXPECT_EQ(global("count"), "2");
}

TEST_F(StillFrameDataTest, TheLaterOfEqualOrdersIsHoveredAndItemsWithoutHandlersHideNothing)
{
    button("first", 0, 0);
    button("second", 50, 50);
    StillFrameDataItem* plain = overlay().create("plain");
    plain->setRect(0, 0, 300, 300);
    plain->order = 10;
    // The point lies inside all three rectangles. "plain" has the highest order but no handlers,
    // so the choice is between two items of order 0 and falls on the one created later.
    cursor(75, 75);
    EXPECT_EQ(events(), "over:second ");
    EXPECT_EQ(overlay().hovered(), item("second"));
    // From one item straight to another: out and over in the same update.
    cursor(10, 10);
    EXPECT_EQ(events(), "out:second over:first ");
    cursor(500, 500);
    EXPECT_EQ(events(), "out:first ");
    // Moving on over empty space fires nothing, because the item was already left on the step
    // before.
    cursor(501, 501);
    EXPECT_EQ(events(), "");
}

TEST_F(StillFrameDataTest, AHigherOrderWinsAndNegativeOrdersAreNeverHovered)
{
    button("low", 0, 0, 1);
    button("high", 0, 0, 2);
    button("hidden", 200, 0, -1);
    cursor(10, 10);
    EXPECT_EQ(events(), "over:high ");
    // The point is inside "hidden" only, so "high" gets its out event and no over follows.
    cursor(210, 10);
    EXPECT_EQ(events(), "out:high ");
}

TEST_F(StillFrameDataTest, ButtonsGoToTheHoveredItemAndToItemsFollowingTheCursor)
{
    button("target", 0, 0);
    StillFrameDataItem* pointer = button("pointer", 500, 500);
    // This item now follows the cursor, so it receives button events besides the hovered item.
    pointer->attach(true);
    cursor(10, 10);
    events();
    EXPECT_TRUE(overlay().onMouseButton(6, true));
    EXPECT_TRUE(overlay().onMouseButton(6, false));
    EXPECT_TRUE(overlay().onMouseButton(7, true));
    EXPECT_TRUE(overlay().onMouseButton(7, false));
    // Codes 6 and 7 reach the two pairs of button handlers; 8 has none, so it is reported as not
    // handled and adds no event.
    EXPECT_FALSE(overlay().onMouseButton(8, true));
    // For each press or release the hovered item is called before the one that follows the cursor.
    EXPECT_EQ(events(), "down:target down:pointer up:target up:pointer down1:target down1:pointer up1:target "
                        "up1:pointer ");
}

TEST_F(StillFrameDataTest, GameModeTakesTheHoverAwayAndIgnoresButtons)
{
    button("target", 0, 0);
    cursor(10, 10);
    events();
    // Leaving the mode with a cursor must end the hover on the next update, even though the cursor
    // has not moved.
    fake->kind = 0;
    tick(0.01);
    EXPECT_EQ(events(), "out:target ");
    EXPECT_FALSE(overlay().onMouseButton(6, true));
    EXPECT_EQ(events(), "");
}

// The frames and colours of an item are parts of it: deleted with it, they stop answering at
// once, though a running call keeps the item's memory until the safe point.
TEST_F(StillFrameDataTest, AnItemsFramesAndColoursAreRefusedOnceTheItemIsDeleted)
{
    overlay().create("b");
    {
        // Held across the deletion, so the item's memory is still there when the parts are read.
        // The refusals must therefore come from the parts being marked as released.
        const ScriptCallScope call;
        ASSERT_TRUE(run("local b = stillframe:get('b')\n"
                        "parts = {b.frame, b.mask_frame, b.color, b.shadow_color}\n"
                        "parts[1].x = 0.25 parts[3].r = 0.75\n"
                        "before = parts[1].x .. ' ' .. parts[3].r\n"
                        "stillframe:delete(b)\n"
                        "after = tostring(parts[1].x) .. tostring(parts[2].dx) .. tostring(parts[3].r) .. "
                        "tostring(parts[4].a)"));
    }
    // Runs after the scope above has closed, when the deferred release can take place.
    ScriptReleaseQueue::drain();
    EXPECT_EQ(global("before"), "0.25 0.75");
    EXPECT_EQ(global("after"), "nilnilnilnil");
    // One line for each read after the deletion: two of the parts are frames and two are colours.
    EXPECT_EQ(loggedCount("Frame: object was released"), 2u);
    EXPECT_EQ(loggedCount("Color: object was released"), 2u);
}

TEST_F(StillFrameDataTest, AnItemCannotDeleteItselfFromItsHandler)
{
    StillFrameDataItem* self = overlay().create("self");
    self->setEvent(S_EVENT_MOUSE_DOWN, "deleteSelf");
    cursor(10, 10);
    EXPECT_TRUE(overlay().onMouseButton(6, true));
    EXPECT_TRUE(logged("**DELETING IGNORED** Image [self] cannot delete self inside event handler. Delete method must "
                       "be in 'release' method."));
    EXPECT_EQ(item("self"), self);
    // The mark that a handler is running must be off again once the call returns.
    EXPECT_FALSE(self->inEvent);
}

// A handler that deletes another item while the overlay walks its items: the walk goes on
// over live items only, and the deleted item is gone for scripts at once.
TEST_F(StillFrameDataTest, DeletingAnotherItemFromAHandlerIsSafeDuringTheWalk)
{
    StillFrameDataItem* a = button("a", 0, 0);
    a->setEvent(S_EVENT_ACTION, "deleteOther");
    StillFrameDataItem* b = overlay().create("b");
    // Makes "b" a child of "a", so that deleting it must also take it out of the list of children.
    b->attachImage(a);
    run("b = stillframe:get('b')");
    // Created after "b", so the walk still has an item to reach beyond the deleted one.
    overlay().create("c");
    // With a time of 0 the effect runs the action handler in the next tick, which puts the
    // deletion inside the walk.
    a->setEffect(SFE_MOVE, 0.0f);
    tick(0.01);
    EXPECT_THAT(global("events"), ::testing::HasSubstr("deleted"));
    EXPECT_EQ(item("b"), nullptr);
    EXPECT_EQ(overlay().count(), 2);
    EXPECT_EQ(a->childsCount(), 0);
    // The script's global still refers to the deleted item: a method call on it gives nil and a
    // log line.
    ASSERT_TRUE(run("name = b:getName()"));
    EXPECT_EQ(global("name"), "nil");
    EXPECT_TRUE(logged("Image: object was released"));
    // A released item reaches delete as a null argument, so it is refused there and not looked up.
    ASSERT_TRUE(run("stillframe:delete(b)"));
    EXPECT_TRUE(logged("stillframe:del(obj_image)  -> argument must be not NULL"));
}

TEST_F(StillFrameDataTest, ClearIsRefusedWhileItemsAreWalked)
{
    fake->objects["hero"] = 7;
    fake->places[7] = {1, 2};
    StillFrameDataItem* a = overlay().create("a");
    ASSERT_TRUE(a->attachModel("hero"));
    // Starts as true so that the test fails if the hook below never runs.
    bool cleared = true;
    // Called while the update looks up the place of the linked model, which is in the middle of
    // the walk over the items.
    fake->duringLink = [&] { cleared = overlay().clear(); };
    tick(0.01);
    EXPECT_FALSE(cleared);
    EXPECT_EQ(overlay().count(), 1);
    // The hook refers to a local variable of this test, so it must not outlive the test body.
    fake->duringLink = nullptr;
    EXPECT_TRUE(overlay().clear());
    EXPECT_EQ(overlay().count(), 0);
}

TEST_F(StillFrameDataTest, RenderItemsAreHeldByHandlesThatStopWhenScriptsDeleteThem)
{
    StillFrameOverlay& plugged = core->overlay();
    const OverlayItemHandle splash = plugged.createItem("Splash");
    // Slot 0 stands for no item.
    ASSERT_NE(splash.slot, 0u);
    EXPECT_EQ(plugged.findItem("splash").slot, splash.slot);
    ASSERT_TRUE(run("stillframe:delete('splash')"));
    OverlayItemPlacement placement;
    // The handle is not told of the deletion; using it afterwards simply fails instead of reaching
    // a dead item.
    EXPECT_FALSE(plugged.placeItem(splash, placement));
    plugged.removeItem(splash); // nothing left to remove
    EXPECT_EQ(plugged.itemCount(), 0u);
}

TEST_F(StillFrameDataTest, FollowingAnImageThatFollowsThisOneIsRefused)
{
    StillFrameDataItem* a = overlay().create("a");
    StillFrameDataItem* b = overlay().create("b");
    EXPECT_TRUE(b->attachImage(a));
    // "b" already follows "a", so accepting this would close a circle in which neither has a place
    // of its own. Following itself is the shortest such circle.
    EXPECT_FALSE(a->attachImage(b));
    EXPECT_FALSE(a->attachImage(a));
    EXPECT_EQ(a->attachedImage(), nullptr);
    EXPECT_EQ(a->childsCount(), 1);
    // Child indices start at 1, so 0 is out of range and gives null with a log line.
    EXPECT_EQ(a->childsObject(1), b);
    EXPECT_EQ(a->childsObject(0), nullptr);
    EXPECT_TRUE(logged("[a]:getChildObject(): Invalid index"));
}

} // namespace
} // namespace qm::test

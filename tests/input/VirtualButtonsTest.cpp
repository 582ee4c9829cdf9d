/*
 * Feeds key codes and ticks to the virtual buttons at chosen times, then checks the handler names
 * in posted() and the movement calls recorded by the hooked controller. Holds, double clicks and
 * repeats depend on the times passed in. The mode, scene and character set on hooks decide what a
 * press may do, so they are set before the key. Both lists grow through a test, so an expected
 * list includes earlier entries unless the test cleared them.
 */
#include "InputTestFixture.h"

#include "camera/FreeCamera.h"

namespace qm::test {
namespace {

constexpr int32_t MBTN0 = 6, JOY1 = 13, KEY_W = 79, UpArrow = 118, RBracket = 147, LSHIFT = 137, GRAVE = 129,
                  Esc = 102;

// The buttons driven straight through the key handler and the tick, at chosen real times.
class VirtualButtons : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        nameAllHandlers();
    }

    void key(int32_t code, bool down, double at) { buttons().onKey(code, down, at); }
    // Ticks every `every` seconds after `from` up to `to`.
    void tickUntil(double from, double to, double every = 0.125)
    {
        // The first tick comes one step after the start, and the end is included when a step lands
        // on it: 1.0 to 1.5 gives 1.125, 1.25, 1.375 and 1.5. The steps used, 0.125 and 1/64, are
        // exact in binary, so rounding does not lose the last tick.
        for (double t = from + every; t <= to; t += every)
            buttons().tick(t);
    }
    void inGameWithCharacter(int32_t mode = 1)
    {
        hooks->mode = mode;
        hooks->scene = true;
        hooks->character = true;
    }
    InputVirtualButton& buttons() { return devices->button; }
    std::vector<std::string>& calls() { return hooks->controller.calls; }
};

TEST_F(VirtualButtons, AShortClickActsOnRelease)
{
    key(MBTN0, true, 1.0);
    tickUntil(1.0, 1.25);
    EXPECT_TRUE(posted().empty());
    key(MBTN0, false, 1.3);
    EXPECT_EQ(posted(), std::vector<std::string>{"onAction"});
}

TEST_F(VirtualButtons, AHoldInGameWalksFromTheHoldLimitToTheRelease)
{
    inGameWithCharacter();
    key(MBTN0, true, 1.0);
    tickUntil(1.0, 1.5);
    EXPECT_TRUE(calls().empty()); // exactly at the limit: not yet
    // At 0.55 s after the press this is the first tick past the 0.5 s limit, and it starts the
    // walk without a key event.
    buttons().tick(1.55);
    EXPECT_EQ(calls(), (std::vector<std::string>{"switchAutoMove(1)", "moveForward(1)"}));
    calls().clear();
    // Once the hold has fired, the release ends the walk and posts no onAction, unlike a short
    // click.
    key(MBTN0, false, 1.6);
    EXPECT_EQ(calls(), (std::vector<std::string>{"setRun(0)", "moveForward(0)"}));
    EXPECT_EQ(posted(), (std::vector<std::string>{"onBtnFwDown", "onBtnFwUp"}));
}

TEST_F(VirtualButtons, ADoubleClickRunsForwardWhileHeld)
{
    inGameWithCharacter();
    key(MBTN0, true, 1.0);
    key(MBTN0, false, 1.1);
    // Drops what the first click left, so the lists below show the second press alone, which
    // starts the run without a tick.
    calls().clear();
    clearPosted();
    key(MBTN0, true, 1.3);
    EXPECT_EQ(calls(), (std::vector<std::string>{"setRun(1)", "switchAutoMove(1)", "moveForward(1)"}));
    EXPECT_EQ(posted(), (std::vector<std::string>{"onSetMoveModeDown", "onBtnFwDown"}));
    EXPECT_FALSE(buttons().run); // the run flag is put back
    buttons().tick(1.35); // the double press cleared the press time: the hold fires at once
    EXPECT_TRUE(buttons().value(btn::Special0).held);
    calls().clear();
    key(MBTN0, false, 1.5);
    EXPECT_EQ(calls(), (std::vector<std::string>{"setRun(0)", "moveForward(0)"}));
}

TEST_F(VirtualButtons, OneKeyBoundToTwoButtonsPostsForEach)
{
    key(JOY1, true, 1.0);
    EXPECT_EQ(posted(), std::vector<std::string>{"onOpenGameMenu"});
    key(JOY1, false, 1.1);
    EXPECT_EQ(posted(), (std::vector<std::string>{"onOpenGameMenu", "onOpenGameMenu"}));
}

TEST_F(VirtualButtons, ReleasingEitherForwardKeyStops)
{
    inGameWithCharacter();
    key(KEY_W, true, 1.0);
    key(UpArrow, true, 1.1);
    // UpArrow is still down here: held keys are not counted, so the first release stops the
    // character.
    key(KEY_W, false, 1.2);
    EXPECT_EQ(calls(), (std::vector<std::string>{"moveForward(1)", "moveForward(1)", "moveForward(0)"}));
}

TEST_F(VirtualButtons, NextItemRepeatsStrictlyAfterEachPeriod)
{
    key(RBracket, true, 1.0);
    std::vector<double> at;
    for (double t = 1.125; t <= 2.75; t += 0.125) {
        const size_t before = posted().size();
        buttons().tick(t);
        if (posted().size() > before)
            at.push_back(t);
    }
    // Deadlines fall at 1.5, 2.0 and 2.5, and a tick exactly on one does not fire. They advance by
    // the period, not from the late tick; otherwise 2.125, just 0.5 s after 1.625, would not
    // repeat.
    EXPECT_EQ(at, (std::vector<double>{1.625, 2.125, 2.625}));
    clearPosted();
    buttons().tick(10.0); // a long frame still repeats once
    EXPECT_EQ(posted().size(), 1u);
}

TEST_F(VirtualButtons, TheRepeatPeriodIsTheSetupsOwn)
{
    devices->setup.buttonRepeatPeriod = 0.1f;
    key(RBracket, true, 1.0);
    tickUntil(1.0, 2.0, 1.0 / 64);
    EXPECT_EQ(posted(), std::vector<std::string>(10, "onNextItem"));
}

TEST_F(VirtualButtons, CatchingTakesTheNextKeyDownOnly)
{
    buttons().catching = true;
    // The caught press posts onCatch in place of the button's own event; the release below is
    // handled as usual.
    key(LSHIFT, true, 1.0);
    EXPECT_EQ(buttons().catchedButton, LSHIFT);
    EXPECT_FALSE(buttons().catching);
    EXPECT_EQ(posted(), std::vector<std::string>{"onCatch"});
    key(LSHIFT, false, 1.1);
    EXPECT_EQ(posted(), (std::vector<std::string>{"onCatch", "onSetMoveModeUp"}));
}

TEST_F(VirtualButtons, TheWheelResetsOnADirectionChange)
{
    buttons().scrollWheel(360.0f);
    EXPECT_EQ(posted(), (std::vector<std::string>{"onScrollUp", "onScrollUp"}));
    EXPECT_NEAR(buttons().wheel, 1.0, 1e-5);
    clearPosted();
    // Two posts and 1.0 left over make 360 worth three steps of 120. Added to that leftover, -120
    // would cancel it to 0, so the onScrollDown shows that the leftover is dropped first.
    buttons().scrollWheel(-120.0f);
    EXPECT_EQ(posted(), std::vector<std::string>{"onScrollDown"});
}

TEST_F(VirtualButtons, DialogModeRefusesTheStartButNotTheStop)
{
    inGameWithCharacter(2);
    key(KEY_W, true, 1.0);
    EXPECT_TRUE(posted().empty());
    // The release still gets through, so a walk begun before the dialog can be stopped during it.
    key(KEY_W, false, 1.1);
    EXPECT_EQ(posted(), std::vector<std::string>{"onBtnFwUp"});
    EXPECT_EQ(calls(), std::vector<std::string>{"moveForward(0)"});
}

struct QuietCase {
    int32_t mode;
    int32_t code;
    bool emptySlot;
};

TEST_F(VirtualButtons, PressesThatPostNothing)
{
    const QuietCase cases[] = {
        {6, GRAVE, false}, // quit in Stillframe
        {5, GRAVE, false}, // quit in Movie
        {0, Esc, true},    // main menu with its slot empty
    };
    for (const QuietCase& c : cases) {
        hooks->mode = c.mode;
        // Set on each pass, so one row's slot does not carry over to the next.
        buttons().handler(slot::OpenMainMenu) = c.emptySlot ? "" : "onOpenMainMenu";
        clearPosted();
        key(c.code, true, 1.0);
        key(c.code, false, 1.1);
        EXPECT_TRUE(posted().empty()) << c.mode << " " << c.code;
    }
    hooks->mode = 7; // the editor quits whatever its input kind
    key(GRAVE, true, 1.0);
    key(GRAVE, false, 1.1);
    EXPECT_EQ(posted(), std::vector<std::string>{"onQuitGame"});
}

TEST_F(VirtualButtons, AKeyUpTakenByTheOverlayStillStopsTheMovement)
{
    inGameWithCharacter();
    key(KEY_W, true, 1.0);
    hooks->overlayTakes = true;
    // Only the release goes to the overlay; if the buttons missed it, the character would keep
    // walking.
    key(KEY_W, false, 1.2);
    EXPECT_EQ(calls(), (std::vector<std::string>{"moveForward(1)", "moveForward(0)"}));
    EXPECT_FALSE(buttons().value(btn::MoveFw).down);
}

TEST_F(VirtualButtons, TheFreeCameraTakesTheMovementKeysInObserverMode)
{
    inGameWithCharacter(0);
    key(KEY_W, true, 1.0);
    EXPECT_EQ(manager.freeCamera().flags & FreeCamera::kForward, FreeCamera::kForward);
    key(LSHIFT, true, 1.1);
    EXPECT_EQ(manager.freeCamera().flags & FreeCamera::kFast, FreeCamera::kFast);
    key(KEY_W, false, 1.2);
    EXPECT_EQ(manager.freeCamera().flags & FreeCamera::kForward, 0u);
    // A character is present, yet its controller gets nothing: in mode 0 these keys change the
    // camera flags instead.
    EXPECT_TRUE(calls().empty());
}

} // namespace
} // namespace qm::test

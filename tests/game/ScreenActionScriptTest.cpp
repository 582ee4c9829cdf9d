// The script class "ScreenActions" over a fake engine: screens and layers by index and name,
// the selected layer, and the refusals without a scene or a screen.
#include "ScriptFixture.h"

#include "core/math/Vector3.h"
#include "game/KzSceneActionData.h"
#include "game/ScreenActionCommands.h"
#include "game/ScreenActionScript.h"
#include "game/ScreenActionsBinding.h"
#include "script/ScriptRegistrations.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// One scene's screens; the current screen by name, as the scene keeps it.
class FakeScreens final : public ScreenActionCommands {
public:
    // The scene switch stands in front of the screen queries, so one flag turns them into empty or
    // null answers. The sprite position and the cursor lookup below do not consult it.
    bool hasScene() const override { return scene; }
    std::string currentScreenName() const override { return scene ? current : std::string(); }
    KzSceneActionData* currentScreenActions() override { return scene ? &data : nullptr; }
    // The screen is looked up by name at each call and no pointer is kept, so a renamed or deleted
    // screen cannot leave a stale one behind. A current name that fits no screen gives the broken
    // state that the delete test sets up with "gone".
    ActionScreen* currentActionScreen() override { return scene ? data.screen(current) : nullptr; }
    bool setActionDraw(bool) override { return scene; }
    bool endActionDraw() override { return scene; }
    bool selectActionScreen(const char* name) override
    {
        // A null name clears the selection, while an unknown name is refused and leaves the
        // current one as it was.
        if (!scene || (name && !data.screen(name)))
            return false;
        current = name ? name : "";
        return true;
    }
    bool setScreenCursor(int32_t) override { return scene; }
    bool showActionScreen(bool) override { return scene; }
    int32_t actionUnderCursor() override { return under; }
    bool spritePosition(const char* name, Vector3& out) override
    {
        // The position is filled in even when the answer is false, so the "0 0" expected for "zoo"
        // shows that the script goes by the answer and not by the vector.
        out = {5, 6, 7};
        return std::string(name) == "hall";
    }

    bool scene = true;
    KzSceneActionData data;
    std::string current;
    // A zero-based layer index with -1 for none; the script answers one-based, so 1 here reads as
    // 2 and -1 as 0.
    int32_t under = -1;
};

class ScreenActionScriptTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        script.setCommands(&screens);
        // The registration is stored before start(), so it is in place when the host brings up its
        // script state.
        host.registrations().set(ScriptRegistrations::kScreenActions,
                                 [this](lua_State* L) { registerScreenActionsClass(L, script); });
        ASSERT_TRUE(start({{"main", "function system_reset() end\n"}})) << ::testing::PrintToString(logTexts());
    }
    // Runs the chunk and answers the global "r" as text.
    std::string run(const std::string& chunk)
    {
        // The text is wrapped in tostring(), so it must be one expression. Tests chain steps with
        // "and": if the first call answers false, "false" comes back instead of the expected
        // value. A failed chunk is reported here, but the function still returns whatever "r"
        // holds.
        EXPECT_TRUE(exec("r = tostring(" + chunk + ")")) << lastError;
        return global("r");
    }

    // Declared before the script object, which is given its address, and so destroyed after it.
    FakeScreens screens;
    ScreenActionScript script;
};

TEST_F(ScreenActionScriptTest, ScreensAreAddedRenamedAndDeletedInNameOrder)
{
    EXPECT_EQ(run("actions:screen_add('hall')"), "true");
    EXPECT_EQ(run("actions:screen_add('attic')"), "true") << ::testing::PrintToString(logTexts());
    EXPECT_EQ(run("actions:screen_add('hall')"), "false");
    EXPECT_TRUE(logged("s_addScreen: can't add new screen: name already used"));
    // The count and both names are joined into one text: 2, then "attic", then "hall". The later
    // "attic" comes first because indices follow the names.
    EXPECT_EQ(run("actions:screen_count() .. actions:screen_name(1) .. actions:screen_name(2)"), "2attichall");
    EXPECT_EQ(run("actions:screen_name(0)"), "INVALID_INDEX");
    EXPECT_TRUE(logged("Fail get screen name: Invalid screen index 0"));
    EXPECT_EQ(run("actions:screen_name(3)"), "INVALID_INDEX");
    EXPECT_EQ(run("actions.screen"), "");

    EXPECT_EQ(run("actions:screen_rename('cellar')"), "false");
    EXPECT_TRUE(logged("s_changeScreenName: Can't rename screen: Select screen first"));
    ASSERT_TRUE(exec("actions.screen = 'hall'")) << lastError;
    EXPECT_EQ(run("actions:screen_rename('attic')"), "false");
    EXPECT_TRUE(logged("can't rename screen: name already used"));
    // The selection is kept by name, so the rename has to carry it along. Both readings give
    // "zoo": the selected screen, and index 2 after "attic".
    EXPECT_EQ(run("actions:screen_rename('zoo') and actions.screen .. actions:screen_name(2)"), "zoozoo");
    EXPECT_EQ(run("actions:get_screen_x(2) .. ' ' .. actions:get_screen_y(2)"), "0 0"); // no sprite "zoo"

    // Set directly, since selecting an unknown name through the script would be refused.
    screens.current = "gone";
    EXPECT_EQ(run("actions:screen_del()"), "false");
    EXPECT_TRUE(logged("PANIC: STRUCTURE BROKEN"));
    screens.current = "zoo";
    // One screen is left and the selection is empty, so "1" joined with "" reads "1".
    EXPECT_EQ(run("actions:screen_del() and actions:screen_count() .. actions.screen"), "1");
    EXPECT_EQ(run("actions:screen_del()"), "false");
    EXPECT_TRUE(logged("s_delScreen: Can't delete screen: Select screen first"));
    EXPECT_EQ(run("actions:screen_add('hall') and actions:get_screen_x(2) .. ' ' .. actions:get_screen_y(2)"), "5 6");
}

TEST_F(ScreenActionScriptTest, LayersTakePaletteColoursAndUniqueOrders)
{
    EXPECT_EQ(run("actions:layer_add('a')"), "false");
    EXPECT_TRUE(logged("s_addAction: Can't access to current screen: Select screen first"));
    // The two-digit names make name order equal to the order of adding, so layer 17 is "l17".
    // Seventeen layers go one past sixteen, where the first layer's red comes back.
    ASSERT_TRUE(exec("actions:screen_add('hall') actions.screen = 'hall'\n"
                     "for i = 1, 17 do actions:layer_add(string.format('l%02d', i)) end")) << lastError;
    EXPECT_EQ(run("actions:layer_count() .. actions:layer_name(17)"), "17l17");
    // Components are fractions of 255, and adding 0.5 before the floor rounds to the nearest byte:
    // the green byte 0x1A gives 26.
    EXPECT_EQ(run("actions:get_layer_colorR('l01') == actions:get_layer_colorR('l17') and "
                  "math.floor(actions:get_layer_colorG('l17') * 255 + 0.5)"), "26"); // 0xEB1A29
    EXPECT_EQ(run("math.floor(actions:get_layer_colorB('l04') * 255 + 0.5)"), "255"); // 0x3300FF
    EXPECT_EQ(run("actions:layer_name(18)"), "INVALID_INDEX");
    EXPECT_TRUE(logged("Invalid action index 18 (1..17)"));

    ASSERT_TRUE(exec("actions.layer = 'l02' actions:layer_setOrder(4) actions.layer = 'l03'")) << lastError;
    EXPECT_TRUE(logged("Select screen hall action from l02 to l03"));
    EXPECT_EQ(run("actions:layer_setOrder(4)"), "false");
    EXPECT_TRUE(logged("Can't set action [l03] order to [4], already used by action [l02]"));
    EXPECT_EQ(run("actions:layer_setOrder(-1)"), "false");
    EXPECT_TRUE(logged("Can't set negative action order value"));
    // Setting an order by layer name accepts the 4 that layer_setOrder just refused for the same
    // layer, so orders are unique only through the selected layer's call.
    EXPECT_EQ(run("actions:set_layer_order('l03', 4) and actions:get_layer_order('l03')"), "4");
    // Sorting puts the highest order first: "l05" with 9, then "l02" and "l03", which share 4 and
    // stay in name order, then "l01" as the first of the rest.
    EXPECT_EQ(run("actions:set_layer_order('l05', 9) and actions:layer_sorted_name(1) .. actions:layer_sorted_name(2) "
                  ".. actions:layer_sorted_name(3) .. actions:layer_sorted_name(4)"),
              "l05l02l03l01");
    EXPECT_EQ(run("actions:get_layer_order('none')"), "0");
    EXPECT_TRUE(logged("Can't find action [none]"));

    // For the help position 1024 is still inside and 1025 is not. The grid below is stricter: its
    // last cell is 255, 191.
    EXPECT_EQ(run("actions:layer_setXY(1024, 1024) and actions:layer_getX() .. actions:get_layer_y('l03')"), "10241024");
    EXPECT_EQ(run("actions:layer_setXY(1025, 0)"), "false");
    EXPECT_TRUE(logged("s_setActionHelpXY: Invalid x,y values: Out of bounds"));
    EXPECT_EQ(run("actions:layer_set(255, 191, true)"), "true");
    EXPECT_EQ(run("actions:layer_set(256, 0, true)"), "false");
    EXPECT_TRUE(logged("s_setActionValue: Invalid x,y values: Out of bounds"));
    // The zero-based index 2 is "l03", the selected layer, read from the data itself to show that
    // the script call reached it.
    EXPECT_TRUE(screens.data.screens[0].actions[2].cell(255, 191));
}

// After a delete the selection is empty: the order asks for a selection, the visibility
// reads false silently.
TEST_F(ScreenActionScriptTest, TheSelectedLayerIsLookedUpEachTime)
{
    ASSERT_TRUE(exec("actions:screen_add('hall') actions.screen = 'hall' actions:layer_add('door') "
                     "actions:layer_add('lamp') actions.layer = 'door'")) << lastError;
    EXPECT_EQ(run("actions.visible"), "true");
    ASSERT_TRUE(exec("actions.visible = false")) << lastError;
    EXPECT_TRUE(logged("Hide screen action grid [door]"));
    // The property write is seen through the lookup by name, which reads "false"; the "true" after
    // it is the setter's success.
    EXPECT_EQ(run("tostring(actions:get_layer_visible('door')) .. tostring(actions:set_layer_visible('door', true))"),
              "falsetrue");
    EXPECT_EQ(run("actions:layer_rename('lamp')"), "false");
    EXPECT_TRUE(logged("Can't rename action [door] to [lamp]: Name already used"));
    // The new name sorts after "lamp", so the layer moves from index 1 to 2 and stays selected.
    EXPECT_EQ(run("actions:layer_rename('zed') and actions.layer .. actions:layer_name(2)"), "zedzed");
    EXPECT_EQ(run("actions:layer_setColor(0.5, 0.25, 1) and actions:layer_getColorG()"), "0.25");

    screens.under = 1;
    EXPECT_EQ(run("actions:test()"), "2");
    screens.under = -1;
    EXPECT_EQ(run("actions:test()"), "0");

    EXPECT_EQ(run("actions:layer_del() and actions.layer"), "");
    EXPECT_EQ(run("actions:layer_del()"), "false");
    EXPECT_TRUE(logged("s_delAction: select action before delete"));
    // The log length is compared because a silent read has no message to look for.
    const size_t before = logTexts().size();
    EXPECT_EQ(run("actions.visible"), "false");
    EXPECT_EQ(logTexts().size(), before);
    // Without a selection the getters answer -1, unlike the 0 for an unknown layer name.
    EXPECT_EQ(run("actions:layer_getOrder() .. ' ' .. actions:layer_getColorR()"), "-1 -1");
    EXPECT_TRUE(logged("Select action first"));
    // The write is refused with a log line but raises no script error, so the chunk still
    // succeeds.
    ASSERT_TRUE(exec("actions.visible = true")) << lastError;
    EXPECT_TRUE(logged("To change action visibility select action first"));
}

TEST_F(ScreenActionScriptTest, WithoutASceneCallsRefuse)
{
    screens.scene = false;
    // "INVALID" means there is no scene to ask, while "INVALID_INDEX" means an index outside the
    // list.
    EXPECT_EQ(run("actions:screen_name(1)"), "INVALID");
    EXPECT_TRUE(logged("s_getScreenName:Can't operate with screens: load scene first"));
    EXPECT_EQ(run("actions:screen_count() .. actions:layer_count() .. actions:layer_name(1)"), "-1-1INVALID");
    // The layer calls ask for the current screen, so without a scene they report a missing
    // selection.
    EXPECT_TRUE(logged("Can't access to current screen: Select screen first"));
    EXPECT_EQ(run("tostring(actions:screen_add('x')) .. tostring(actions:screen_del()) .. "
                  "tostring(actions:screen_rename('y')) .. actions:classof() .. tostring(actions:export())"),
              "falsefalsefalseScreenActionsfalse");
    EXPECT_TRUE(logged("s_addScreen: Can't operate with screens: load scene first"));
    EXPECT_TRUE(logged("s_delScreen: Can't operate with screens: load scene first"));
    EXPECT_TRUE(logged("s_changeScreenName:Can't operate with screens: load scene first"));
    EXPECT_TRUE(logged("Export scene actions"));
}

} // namespace
} // namespace qm::test

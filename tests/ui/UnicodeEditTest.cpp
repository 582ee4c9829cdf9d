// The edit box: typing, caret keys, copy and paste, finishing and cancelling, validation,
// and what happens around it (key bindings, mouse clicks, a deleted image).
#include "OverlayFixture.h"

#include "platform/os/Clipboard.h"
#include "script/ScriptVariable.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

constexpr int32_t kKeyC = 59, kKeyV = 78, kEsc = 102, kLeft = 120, kHome = 125, kReturn = 133, kBackspace = 134,
                  kControl = 135, kMouse0 = 6;

struct UnicodeEditTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        extraFiles = {bytes(".font4", "", "console", testFont())};
        ASSERT_TRUE(startOverlay({{"console", dds()}},
                                 "finished = 0\nfunction onNameDone() finished = finished + 1 end\n"
                                 "function refuse() error('no') end\n"));
        ASSERT_TRUE(run("img = stillframe:create('name') var = globals:get('system.SF_ui_title')"));
    }
    UnicodeInputBox& box() { return gui->inputBox(); }
    void type(std::u16string_view text)
    {
        for (char16_t c : text)
            UnicodeInputBox::typed(c);
    }
    bool press(int32_t key)
    {
        const bool taken = gui->onKey(key, true);
        gui->onKey(key, false);
        return taken;
    }
    std::u16string variable() { return variables.globals.root().get("system.SF_ui_title")->wideText(); }
};

TEST_F(UnicodeEditTest, TypingStopsAtTheLengthLimitAndTheCaretShows)
{
    ASSERT_TRUE(run("unicode_edit.max_length = 5 ok = unicode_edit:edit(img, var, true)"));
    EXPECT_EQ(global("ok"), "true");
    EXPECT_TRUE(box().enabled());
    EXPECT_EQ(variable(), u"|");
    type(u"abcdef");
    EXPECT_EQ(box().text(), u"abcd");
    EXPECT_EQ(box().caret(), 4);
    EXPECT_EQ(variable(), u"abcd|");
    EXPECT_TRUE(item("name")->showsText());
    // At the start Left and Backspace change nothing but still show the text.
    press(kHome);
    variables.globals.root().get("system.SF_ui_title")->setWideString(u"stale");
    EXPECT_TRUE(press(kLeft));
    EXPECT_EQ(variable(), u"|abcd");
    EXPECT_TRUE(press(kBackspace));
    EXPECT_EQ(box().text(), u"abcd");
    // Control characters are not typed.
    EXPECT_FALSE(UnicodeInputBox::typed(u'\r'));
}

TEST_F(UnicodeEditTest, CopyLeavesOutTheCaretAndPasteReplacesTheText)
{
    ASSERT_TRUE(run("unicode_edit:edit(img, var, true)"));
    type(u"ab");
    press(kLeft);
    gui->onKey(kControl, true);
    press(kKeyC);
    std::u16string copied;
    ASSERT_TRUE(os::getClipboardUnicode(copied));
    EXPECT_EQ(copied, u"ab");
    ASSERT_TRUE(os::setClipboardUnicode(u"xyz"));
    press(kKeyV);
    gui->onKey(kControl, false);
    EXPECT_EQ(box().text(), u"xyz");
    EXPECT_EQ(variable(), u"xyz|");
}

TEST_F(UnicodeEditTest, ReturnStoresAndEscapeRestoresAndBothCallBack)
{
    ASSERT_TRUE(run("unicode_edit.onFinish = 'onNameDone' unicode_edit:edit(img, var, false)"));
    EXPECT_EQ(box().text(), u"Quenmire test");
    type(u"!");
    press(kReturn);
    EXPECT_FALSE(box().enabled());
    EXPECT_EQ(variable(), u"Quenmire test!");
    EXPECT_TRUE(logged("Edit finished"));
    EXPECT_EQ(global("finished"), "1");

    ASSERT_TRUE(run("unicode_edit:edit(img, var, false)"));
    type(u"gone");
    press(kEsc);
    EXPECT_EQ(variable(), u"Quenmire test!");
    EXPECT_TRUE(logged("Unicode Edit canceled"));
    EXPECT_EQ(global("finished"), "2");
    EXPECT_TRUE(box().imageName().empty());
}

TEST_F(UnicodeEditTest, AFailingValidatorKeepsEditing)
{
    ASSERT_TRUE(run("unicode_edit.onValidateText = 'refuse' unicode_edit:edit(img, var, true)"));
    type(u"x");
    press(kReturn);
    EXPECT_TRUE(logged("Script validation failed for current Unicode Edit text value"));
    EXPECT_TRUE(box().enabled());
    EXPECT_EQ(variable(), u"x|");
}

TEST_F(UnicodeEditTest, WhileEditingKeysAreTakenButMouseButtonsPass)
{
    EXPECT_FALSE(gui->onKey(kReturn, true));
    ASSERT_TRUE(run("unicode_edit:edit(img, var, true)"));
    EXPECT_TRUE(gui->onKey(kReturn - 1, true));
    EXPECT_TRUE(gui->onKey(kReturn - 1, false));
    EXPECT_FALSE(box().onKey(kMouse0, true));
    // Editing again keeps the image and the variable.
    ASSERT_TRUE(run("other = stillframe:create('other') again = unicode_edit:edit(other, nil, true)"));
    EXPECT_EQ(global("again"), "true");
    EXPECT_EQ(box().imageName(), "name");
}

TEST_F(UnicodeEditTest, MissingArgumentsAndADeletedImageAreReported)
{
    ASSERT_TRUE(run("r = unicode_edit:edit(img, nil, true)"));
    EXPECT_EQ(global("r"), "false");
    EXPECT_TRUE(logged("Unicode Input box receive a NULL ptr to destination variable."));
    ASSERT_TRUE(run("unicode_edit:edit(img, var, true) stillframe:delete(img)"));
    type(u"a");
    EXPECT_TRUE(logged("Unicode Input Box pointed to deleted sf [name]. Exit from input box before releasing"));
    EXPECT_FALSE(box().enabled());
    EXPECT_FALSE(gui->onKey(kReturn, true));
}

TEST_F(UnicodeEditTest, ClearingTheOverlayEndsEditing)
{
    ASSERT_TRUE(run("unicode_edit:edit(img, var, false)"));
    type(u"zz");
    gui->clear();
    EXPECT_FALSE(box().enabled());
    EXPECT_EQ(variable(), u"Quenmire test");
}

} // namespace
} // namespace qm::test

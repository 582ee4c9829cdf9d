// The edit box: typing, caret keys, copy and paste, finishing and cancelling, validation,
// and what happens around it (key bindings, mouse clicks, a deleted image).
#include "OverlayFixture.h"

#include "platform/os/Clipboard.h"
#include "script/ScriptVariable.h"
#include "ui/Utf16Text.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

// Drives the edit box as a user would: a script starts an edit on an image and a variable, type()
// sends characters and press() sends keys by the codes below. While an edit runs, the variable
// holds the text with a "|" at the caret, and box().text() holds it without. Return stores the
// plain text, while Escape and clearing the overlay put the old value back. The tests read the
// box, the variable, the log and a script counter of finished edits.
constexpr int32_t kKeyC = 59, kKeyV = 78, kEsc = 102, kLeft = 120, kRight = 121, kDelete = 124, kHome = 125,
                  kEnd = 126, kReturn = 133, kBackspace = 134, kControl = 135, kMouse0 = 6;

// The script globals img and var made in SetUp are what the tests pass to unicode_edit:edit. The
// callbacks are given to the box by name: onNameDone counts its calls, and refuse raises an error,
// which is how a validator says no.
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
    // Character by character, as the window hands typed text on.
    void type(std::u16string_view text)
    {
        // The loop has no step of its own: utf16Next moves at past the character it returns, by
        // one unit or by two for a surrogate pair.
        for (size_t at = 0; at < text.size();)
            UnicodeInputBox::typed(utf16Next(text, at));
    }
    bool press(int32_t key)
    {
        // The result is that of the key going down; the release follows at once so that no key
        // stays held for the next press. A test that needs Control held calls onKey itself.
        const bool taken = gui->onKey(key, true);
        gui->onKey(key, false);
        return taken;
    }
    std::u16string variable() { return variables.globals.root().get("system.SF_ui_title")->wideText(); }
};

TEST_F(UnicodeEditTest, TypingStopsAtTheLengthLimitAndTheCaretShows)
{
    // The caret mark takes one place of the limit, so 5 leaves room for four characters: "abcdef"
    // ends as "abcd". The last argument, true, starts from an empty text instead of the variable's
    // value.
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
    // Overwriting the variable behind the box shows whether a key that changes nothing still
    // writes the text out again.
    variables.globals.root().get("system.SF_ui_title")->setWideString(u"stale");
    EXPECT_TRUE(press(kLeft));
    EXPECT_EQ(variable(), u"|abcd");
    EXPECT_TRUE(press(kBackspace));
    EXPECT_EQ(box().text(), u"abcd");
    // Control characters are not typed.
    EXPECT_FALSE(UnicodeInputBox::typed(u'\r'));
}

// A character beyond U+FFFF is two units but one character for every edit, move and limit.
TEST_F(UnicodeEditTest, ASurrogatePairIsOneCharacter)
{
    const std::u16string smile = u"\U0001F600";
    struct Case {
        const char* what;
        int32_t maxLength;
        std::u16string typed;
        std::vector<int32_t> keys;
        std::u16string text, shown;
        int32_t caret;
    };
    // The caret counts characters, not units. With three pairs typed it stands at 3, two Lefts and
    // a Right bring it to 2, and the mark then sits after four units. Likewise a limit of 3 admits
    // two pairs although they take four units.
    const Case cases[] = {
        {"backspace", 16, u"ab" + smile, {kBackspace}, u"ab", u"ab|", 2},
        {"left then delete", 16, smile + smile, {kLeft, kDelete}, smile, smile + u"|", 1},
        {"caret between pairs", 16, smile + smile + smile, {kLeft, kLeft, kRight}, smile + smile + smile,
         smile + smile + u"|" + smile, 2},
        {"home, delete, end", 16, smile + u"x" + smile, {kHome, kDelete, kEnd}, u"x" + smile, u"x" + smile + u"|", 2},
        {"length limit", 3, smile + smile + smile, {}, smile + smile, smile + smile + u"|", 2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run("unicode_edit.max_length = " + std::to_string(c.maxLength) +
                        " unicode_edit:edit(img, var, true)"));
        type(c.typed);
        for (int32_t key : c.keys)
            press(key);
        EXPECT_EQ(box().text(), c.text) << c.what;
        EXPECT_EQ(box().caret(), c.caret) << c.what;
        EXPECT_EQ(variable(), c.shown) << c.what;
        // Return has to end this edit before the next round: an edit call during a running edit
        // keeps the one in progress. It also takes the caret mark out of the variable.
        press(kReturn);
        EXPECT_EQ(variable(), c.text) << c.what;
    }
    // A lone half of a pair is not a character.
    ASSERT_TRUE(run("unicode_edit:edit(img, var, true)"));
    EXPECT_FALSE(UnicodeInputBox::typed(smile[0]));
    EXPECT_EQ(box().text(), u"");
}

// The image keeps its font texture while the text changes.
TEST_F(UnicodeEditTest, TypingKeepsTheFontTexture)
{
    ASSERT_TRUE(run("unicode_edit:edit(img, var, true)"));
    // The first character is typed before counting, so that textures made for the first display of
    // the text are not held against the later keys.
    type(u"a");
    const auto created = [this] {
        size_t n = 0;
        // rfind with position 0 matches only at the start of the line, and the comparison adds 1
        // or 0.
        for (const std::string& line : renderer->factory->transcript().lines())
            n += line.rfind("createTexture", 0) == 0;
        return n;
    };
    const size_t before = created();
    type(u"bcdef");
    press(kLeft);
    press(kBackspace);
    EXPECT_EQ(box().text(), u"abcdf");
    EXPECT_EQ(created(), before);
}

TEST_F(UnicodeEditTest, CopyLeavesOutTheCaretAndPasteReplacesTheText)
{
    ASSERT_TRUE(run("unicode_edit:edit(img, var, true)"));
    type(u"ab");
    // With the caret between the letters the variable reads "a|b", so a copy taken from it would
    // carry the mark.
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

    // onFinish is still set from the first edit, so cancelling this one raises the count to 2.
    ASSERT_TRUE(run("unicode_edit:edit(img, var, false)"));
    type(u"gone");
    // Escape drops "gone" and restores the value the variable had when this edit began, the one
    // stored by Return above.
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
    // The mark is still there because the refused Return left the edit running.
    EXPECT_EQ(variable(), u"x|");
}

TEST_F(UnicodeEditTest, WhileEditingKeysAreTakenButMouseButtonsPass)
{
    EXPECT_FALSE(gui->onKey(kReturn, true));
    ASSERT_TRUE(run("unicode_edit:edit(img, var, true)"));
    // This code is none of the editing keys above, yet the box takes it, both down and up, so that
    // typing does not set off key bindings.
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
    // Clearing acts as a cancel: "zz" is dropped and the variable gets its old value back without
    // the mark.
    gui->clear();
    EXPECT_FALSE(box().enabled());
    EXPECT_EQ(variable(), u"Quenmire test");
}

} // namespace
} // namespace qm::test

/*
 * Sets the clipboard as UTF-16 or Windows-1251 text and reads it back in either form. Both forms
 * share one store, so each test sets it before reading.
 */
#include "platform/os/Clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::os {
namespace {

// Without a video driver the clipboard is the process's own store.
TEST(Clipboard, UnicodeRoundTrip)
{
    // The last character takes two UTF-16 units, and both must come back.
    const std::u16string text = u"Hello \u041F\u0440\u0438\u0432\u0435\u0442 \u4E2D \U0001F600";
    ASSERT_TRUE(setClipboardUnicode(text));
    std::u16string back;
    ASSERT_TRUE(getClipboardUnicode(back));
    EXPECT_EQ(back, text);
}

TEST(Clipboard, TextIsWindows1251)
{
    setClipboardText("\xCF\xF0\xE8 \x88");
    std::u16string wide;
    ASSERT_TRUE(getClipboardUnicode(wide));
    EXPECT_EQ(wide, u"\u041F\u0440\u0438 \u20AC");
    std::string narrow;
    ASSERT_TRUE(getClipboardText(narrow));
    EXPECT_EQ(narrow, "\xCF\xF0\xE8 \x88");

    ASSERT_TRUE(setClipboardUnicode(u"A\u4E2D\u0401"));
    ASSERT_TRUE(getClipboardText(narrow));
    EXPECT_EQ(narrow, "A?\xA8"); // a character the code page lacks becomes '?'
}

TEST(Clipboard, TextEndsAtItsZero)
{
    // The explicit length carries the bytes after the zero into the call; a view made from the
    // bare literal would already end at "ab".
    setClipboardText(std::string_view("ab\0cd", 5));
    std::string narrow;
    ASSERT_TRUE(getClipboardText(narrow));
    EXPECT_EQ(narrow, "ab");
    ASSERT_TRUE(setClipboardUnicode(std::u16string_view(u"x\0y", 3)));
    std::u16string wide;
    ASSERT_TRUE(getClipboardUnicode(wide));
    EXPECT_EQ(wide, u"x");
}

} // namespace
} // namespace qm::os

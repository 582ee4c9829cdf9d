/*
 * Checks the text scripts that stand in for a user's input, from parsing to playing. The parser
 * sorts lines into set-up entries and events ordered by frame, or stops with an error that starts
 * with the line's number. A player then owns the script: its setUp() applies the entries to the
 * backend and checks the events against the attached joysticks, after which the manager takes it
 * over and its events go out frame by frame. The conversion of text from UTF-8 to UTF-16 is
 * checked on its own, broken input included.
 */
#include "InputTestFixture.h"

#include "input/InputScript.h"
#include "input/InputScriptPlayer.h"
#include "platform/input/ScanCodes.h"

namespace qm::test {
namespace {

using Kind = InputScript::Kind;

TEST(InputScriptParser, ReadsEveryKindOfLine)
{
    // The line for frame 5 stands before those for frame 3 to make the sorting visible. A comment,
    // a blank line and a carriage return before the line end must be passed over without an entry.
    const char* text = "# set-up\n"
                       "init joystick attach Pad 0x14 2 12\n"
                       "init detach mouse\r\n"
                       "\n"
                       "5 key down f5\n"
                       "3 mouse move -4 7\n"
                       "3 mouse button 1 up\n"
                       "4 wheel -120\n"
                       "6 joystick 0 button 11 down\n"
                       "7 text \"h\\\"i \\\\ \xC3\xA9\"\n"
                       "8 focus lost\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(parseInputScript(text, script, error)) << error;
    // Sizes are asserted before indexing, since an expectation that merely records the failure
    // would go on to read past the end.
    ASSERT_EQ(script.init.size(), 2u);
    EXPECT_EQ(script.init[0].kind, Kind::AttachJoystick);
    EXPECT_EQ(script.init[0].a, 0x14);
    EXPECT_EQ(script.init[0].c, 12);
    EXPECT_EQ(script.init[1].kind, Kind::DetachMouse);
    std::vector<std::pair<Kind, uint32_t>> order;
    for (const InputScript::Entry& e : script.events)
        order.push_back({e.kind, e.frame});
    // By frame; one frame's events keep the file's order.
    EXPECT_EQ(order, (std::vector<std::pair<Kind, uint32_t>>{{Kind::MouseMove, 3},
                                                             {Kind::MouseButton, 3},
                                                             {Kind::Wheel, 4},
                                                             {Kind::Key, 5},
                                                             {Kind::JoystickButton, 6},
                                                             {Kind::Text, 7},
                                                             {Kind::Focus, 8}}));
    // Index 3 is the key event after sorting, behind the two events of frame 3 and the one of
    // frame 4. Its name is given in lower case and still found.
    EXPECT_EQ(script.events[3].a, input::scan::F1 + 4);
    // The escaped quote and backslash each become one character, while the two bytes of the
    // accented letter pass through unchanged as UTF-8.
    EXPECT_EQ(script.events[5].text, "h\"i \\ \xC3\xA9");
}

TEST(InputScriptParser, ABadLineNamesItsNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1 key down NoSuchKey\n", "line 1"},
        {"\n\n2 key sideways KEY_W\n", "line 3"},
        {"x key down KEY_W\n", "line 1"},
        {"-1 wheel 5\n", "line 1"},
        {"1 mouse move 1\n", "line 1"},
        {"1 mouse button 9 down\n", "line 1"},
        {"1 text unquoted\n", "line 1"},
        {"1 text \"open\n", "line 1"},
        {"1 focus maybe\n", "line 1"},
        {"1 wheel 99999999999\n", "line 1"},
        {"init joystick attach Pad 0x14 2\n", "line 1"},
        {"init joystick attach \"Pad 0x14 2 12\n", "line 1"},
        {"init joystick attach \"Pad\" 0x14 2\n", "line 1"},
        {"1 wheel 5\ninit detach keyboard\n", "line 2"},
        {"init detach trackball\n", "line 1"},
    };
    for (const auto& [text, where] : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(parseInputScript(text, script, error)) << text;
        // Compares just the part before the first colon, leaving the wording free. A message
        // without a colon is compared whole and fails.
        EXPECT_EQ(error.substr(0, error.find(':')), where) << text;
    }
}

// A file saved with a byte-order mark reads as one without; a text's unknown escape is
// refused with its line, in an event's text and in a device name alike.
TEST(InputScriptParser, AByteOrderMarkIsSkippedAndAnUnknownEscapeRefused)
{
    InputScript script;
    std::string error;
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, and the 5 would become part of it.
    ASSERT_TRUE(parseInputScript("\xEF\xBB\xBF" "5 key down f5\n", script, error)) << error;
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].frame, 5u);
    ASSERT_TRUE(parseInputScript("\xEF\xBB\xBF# a comment\n1 text \"a\\nb\"\n", script, error)) << error;
    // The script still held the key event of the first parse; finding the text at index 0 shows
    // that a parse replaces the old events.
    EXPECT_EQ(script.events.at(0).text, "a\nb");
    // The first three fail on the escape itself, a \t included. In the last one a single mark is
    // skipped, so the second is left in front of the number and the line cannot be read.
    const std::pair<const char*, const char*> refused[] = {
        {"1 text \"\\q\"\n", "line 1: unknown escape \\q"},
        {"1 wheel 5\n\n3 text \"ok \\t\"\n", "line 3: unknown escape \\t"},
        {"init joystick attach \"P\\ad\" 0x14 2 12\n", "line 1: unknown escape \\a"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "1 wheel 5\n", "line 1: cannot read"},
    };
    for (const auto& [text, message] : refused) {
        EXPECT_FALSE(parseInputScript(text, script, error)) << text;
        EXPECT_EQ(error.substr(0, std::string_view(message).size()), message) << text;
    }
}

// A quoted device name is read as a text line's text: quotes gone, blanks and escapes kept.
TEST(InputScriptParser, AJoystickNameMayBeQuoted)
{
    // The second name holds a blank and escaped quotes and is followed by a tab, so the name has
    // to end at the closing quote and not at the first blank.
    const std::pair<const char*, const char*> cases[] = {
        {"init joystick attach \"Pad\" 0x14 2 12\n", "Pad"},
        {"init joystick attach \"Game \\\"Pad\\\"\"\t0x14 2 12\n", "Game \"Pad\""},
        {"init joystick attach Pad 0x14 2 12\n", "Pad"},
    };
    for (const auto& [text, name] : cases) {
        InputScript script;
        std::string error;
        ASSERT_TRUE(parseInputScript(text, script, error)) << text << error;
        ASSERT_EQ(script.init.size(), 1u);
        EXPECT_EQ(script.init[0].text, name) << text;
        EXPECT_EQ(script.init[0].a, 0x14);
        EXPECT_EQ(script.init[0].c, 12);
    }
}

// Malformed bytes turn into U+FFFD and the decoding goes on, as the x after the overlong pair
// shows. Well-formed input covers sequences of one to four bytes; the last needs two UTF-16 units.
TEST(InputScriptParser, Utf8BecomesUtf16)
{
    EXPECT_EQ(utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00E9\u20AC\U0001F600");
    EXPECT_EQ(utf8ToUtf16("\xC3"), u"\uFFFD");             // cut short
    EXPECT_EQ(utf8ToUtf16("\xC0\xAFx"), u"\uFFFD\uFFFDx"); // overlong
    EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD");      // a surrogate
}

TEST_F(InputTest, APlayedFileDrivesTheDevicesFrameByFrame)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(parseInputScript("init joystick attach Pad 0x17 2 12\n"
                                 "0 mouse button 0 down\n"
                                 "2 mouse button 0 up\n"
                                 "3 joystick 0 button 1 down\n"
                                 "4 text \"ok\"\n",
                                 script, error));
    auto player = std::make_unique<InputScriptPlayer>(*system, std::move(script));
    // Attaches the pad, so it has to run before start() builds the device list; the pad is then
    // found as device 2.
    ASSERT_TRUE(player->setUp(error)) << error;
    std::u16string typed;
    player->setTextSink([&](std::u16string_view text) { typed += text; });
    // The manager owns the player from here and the local pointer is empty, so the set-up and the
    // text sink had to come first.
    manager.usePlayer(std::move(player));
    ASSERT_TRUE(start());
    EXPECT_TRUE(logged("2: [Pad]"));
    nameAllHandlers();
    // A frame's events are sent after its poll, read in the next frame and handled, one
    // per device, from the one after: the up of frame 2 reaches the buttons in frame 4.
    frames(5);
    EXPECT_EQ(posted(), std::vector<std::string>{"onAction"});
    // The joystick's press is sent in frame 3, read in frame 4 and handled in frame 5. The menu
    // opens on the press, as the script has no release for it.
    frames(2);
    EXPECT_EQ(posted(), (std::vector<std::string>{"onAction", "onOpenGameMenu"}));
    EXPECT_EQ(typed, u"ok");
}

TEST_F(InputTest, AnEventForAJoystickNotAttachedStopsTheSetUp)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(parseInputScript("init joystick attach Pad 0x14 2 12\n\n1 joystick 1 button 0 down\n", script, error));
    InputScriptPlayer player(*system, std::move(script));
    EXPECT_FALSE(player.setUp(error));
    EXPECT_EQ(error, "line 3: no joystick 1");
}

} // namespace
} // namespace qm::test

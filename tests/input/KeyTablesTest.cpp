/*
 * Checks the tables that tie key codes to names and to device offsets, and the bindings stored by
 * name in the "keys" section. A binding has two keys, written as variables ending in _0 and _1;
 * writing turns a code into its name and reading looks the name up again. The tests therefore
 * cover what such a round trip loses, what an unknown name or a code outside the table does, and
 * the full set of defaults.
 */
#include "core/config/IniFile.h"
#include "input/ButtonTable.h"
#include "input/InputVirtualButton.h"
#include "input/KeyCodes.h"
#include "InputTestFixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace qm::test {
namespace {

// The unused codes share one name, and looking that name up finds the lowest code that has it. A
// binding stored as 143 is therefore written as "-- Undefined --" and comes back as 5, a change
// that a comparison of names would not notice.
TEST(KeyTables, UndefinedCodesReadBackAsTheFirstOfThem)
{
    for (int32_t code : {5, 11, 44, 45, 56, 83, 101, 117, 122, 143})
        EXPECT_STREQ(keyName(code), "-- Undefined --") << code;
    LogCapture log;
    IniFile config;
    InputHooks hooks;
    InputSetup setup;
    InputVirtualButton buttons(setup, hooks, nullptr);
    buttons.value(3).action0 = 143;
    buttons.writeBinding(config, "keys", 3);
    buttons.readBinding(config, "keys", 3);
    EXPECT_EQ(buttons.value(3).action0, 5);
}

TEST(KeyTables, NamesAndOffsets)
{
    // The first argument selects the device's table: 0 for the mouse, 1 for the keyboard, 2 for
    // joysticks. The second is the byte offset of the key or axis in that device's data.
    EXPECT_EQ(keyCodeFromOffset(1, 0xC5), 116);
    EXPECT_STREQ(keyName(116), "Pause");
    // The wheel and the slider share code 4 and its name.
    EXPECT_EQ(keyCodeFromOffset(0, 8), key::Wheel);
    EXPECT_EQ(keyCodeFromOffset(2, 24), key::Wheel);
    EXPECT_STREQ(keyName(4), "--Mouse Scroll-axis");
    // Joystick buttons start at offset 48 and take one byte each, so button 31 is at offset 79.
    EXPECT_EQ(keyCodeFromOffset(2, 48 + 31), 43);
    EXPECT_STREQ(keyName(43), "JOY31");
    EXPECT_STREQ(keyName(82), "KEY_Z");
    EXPECT_STREQ(keyName(100), "Gray9");
    EXPECT_STREQ(keyName(154), "NONE");
    // An offset that matches no entry gives the code for no key, as does a device type without a
    // table.
    EXPECT_EQ(keyCodeFromOffset(0, 20), key::None);
    EXPECT_EQ(keyCodeFromOffset(3, 0), key::None); // gamepads have no table
}

// One stored value, the code expected after reading it, and whether the reader must have
// complained about it.
struct ReadCase {
    const char* value;
    int32_t code;
    bool logged;
};

TEST(KeyTables, ReadingNamesIgnoresCaseAndKeepsTheCodeOnAnUnknownName)
{
    // 79 is KEY_W, the default for this binding. For "Bogus" it means the code was left as it was,
    // for "KEY_W" that the name was found; the log entry tells the two apart.
    const ReadCase cases[] = {
        {"none", key::None, false}, {"NoNe", key::None, false}, {"f5", 107, false},
        {"KEY_W", 79, false},       {"Bogus", 79, true},
    };
    for (const ReadCase& c : cases) {
        // A new capture for each case keeps one case's message from counting for the next.
        LogCapture log;
        IniFile config;
        config.category("keys").variable("forward_0").setString(c.value);
        InputHooks hooks;
        InputSetup setup;
        InputVirtualButton buttons(setup, hooks, nullptr);
        // The defaults have to be set before the read, because an unknown name leaves the present
        // code standing and that code is what the test expects.
        buttons.setDefaultBindings();
        buttons.readBinding(config, "keys", btn::MoveFw);
        EXPECT_EQ(buttons.value(btn::MoveFw).action0, c.code) << c.value;
        const auto texts = log.texts();
        // The whole message is matched, the variable's name and the refused value included, so
        // some other complaint would not pass.
        const bool logged =
            std::find(texts.begin(), texts.end(),
                      std::string("Invalid enum value in INI variable [forward_0]: ") + c.value) != texts.end();
        EXPECT_EQ(logged, c.logged) << c.value;
    }
}

// The "keys" section the defaults write, from the table of default bindings.
const std::pair<const char*, const char*> kDefaultKeys[] = {
    {"special0_0", "MBTN0"},          {"special0_1", "JOY0"},
    {"special1_0", "MBTN1"},          {"special1_1", "JOY1"},
    {"action_0", "NONE"},             {"action_1", "NONE"},
    {"forward_0", "KEY_W"},           {"forward_1", "UpArrow"},
    {"back_0", "KEY_S"},              {"back_1", "DownArrow"},
    {"left_0", "KEY_A"},              {"left_1", "LeftArrow"},
    {"right_0", "KEY_D"},             {"right_1", "RightArrow"},
    {"jump_0", "NONE"},               {"jump_1", "NONE"},
    {"hint_0", "SPACE"},              {"hint_1", "NONE"},
    {"switchmove_0", "LSHIFT"},       {"switchmove_1", "JOY6"},
    {"switchstance_0", "LCONTROL"},   {"switchstance_1", "MBTN2"},
    {"switchcamera_0", "KEY_R"},      {"switchcamera_1", "JOY7"},
    {"alwaysrun_0", "CAPSLOCK"},      {"alwaysrun_1", "NONE"},
    {"automove_0", "RCONTROL"},       {"automove_1", "NONE"},
    {"nextitem_0", "KEY_RBracket"},   {"nextitem_1", "NONE"},
    {"previtem_0", "KEY_LBracket"},   {"previtem_1", "NONE"},
    {"scrollup_0", "PGUP"},           {"scrollup_1", "NONE"},
    {"scrolldown_0", "PGDN"},         {"scrolldown_1", "NONE"},
    {"mainmenu_0", "Esc"},            {"mainmenu_1", "NONE"},
    {"gamemenu_0", "JOY1"},           {"gamemenu_1", "NONE"},
    {"gamemenuinventory_0", "KEY_I"}, {"gamemenuinventory_1", "JOY5"},
    {"gamemenudialog_0", "KEY_E"},    {"gamemenudialog_1", "NONE"},
    {"gamemenureports_0", "KEY_N"},   {"gamemenureports_1", "NONE"},
    {"gamemenudocuments_0", "KEY_T"}, {"gamemenudocuments_1", "NONE"},
    {"gamemenumaps_0", "KEY_C"},      {"gamemenumaps_1", "NONE"},
    {"qsave_0", "NONE"},              {"qsave_1", "NONE"},
    {"qload_0", "NONE"},              {"qload_1", "NONE"},
    {"pause_0", "JOY10"},             {"pause_1", "NONE"},
    {"hot1_0", "KEY_1"},              {"hot1_1", "NONE"},
    {"hot2_0", "KEY_2"},              {"hot2_1", "NONE"},
    {"hot3_0", "KEY_3"},              {"hot3_1", "NONE"},
    {"hot4_0", "KEY_4"},              {"hot4_1", "NONE"},
    {"hot5_0", "KEY_5"},              {"hot5_1", "NONE"},
    {"hot6_0", "KEY_6"},              {"hot6_1", "NONE"},
    {"hot7_0", "KEY_7"},              {"hot7_1", "NONE"},
    {"hot8_0", "KEY_8"},              {"hot8_1", "NONE"},
    {"hot9_0", "KEY_9"},              {"hot9_1", "NONE"},
    {"dbg0_0", "Gray0"},              {"dbg0_1", "NONE"},
    {"dbg1_0", "Gray1"},              {"dbg1_1", "NONE"},
    {"dbg2_0", "Gray2"},              {"dbg2_1", "NONE"},
    {"dbg3_0", "Gray3"},              {"dbg3_1", "NONE"},
    {"dbg4_0", "Gray4"},              {"dbg4_1", "NONE"},
    {"dbg5_0", "Gray5"},              {"dbg5_1", "NONE"},
    {"dbg6_0", "Gray6"},              {"dbg6_1", "NONE"},
    {"dbg7_0", "Gray7"},              {"dbg7_1", "NONE"},
    {"dbg8_0", "Gray8"},              {"dbg8_1", "NONE"},
    {"dbg9_0", "Gray9"},              {"dbg9_1", "NONE"},
    {"f1_0", "F1"},                   {"f1_1", "NONE"},
    {"f2_0", "F2"},                   {"f2_1", "NONE"},
    {"f3_0", "F3"},                   {"f3_1", "NONE"},
    {"f4_0", "F4"},                   {"f4_1", "NONE"},
    {"f5_0", "F5"},                   {"f5_1", "NONE"},
    {"f6_0", "F6"},                   {"f6_1", "NONE"},
    {"f7_0", "F7"},                   {"f7_1", "NONE"},
    {"f8_0", "F8"},                   {"f8_1", "NONE"},
    {"f9_0", "F9"},                   {"f9_1", "NONE"},
    {"f10_0", "F10"},                 {"f10_1", "NONE"},
    {"f11_0", "F11"},                 {"f11_1", "NONE"},
    {"f12_0", "F12"},                 {"f12_1", "NONE"},
    {"quit_0", "GRAVE"},              {"quit_1", "NONE"},
};

TEST(KeyTables, DefaultsWriteEveryBindingAndReadBack)
{
    InputManager manager;
    IniFile config;
    // The file is still empty, so the load leaves the bindings at their defaults, and the save
    // then writes out the complete section. No device is opened for this; the manager is never
    // started.
    manager.loadBindings(config);
    manager.saveBindings(config);
    const IniCategory& keys = config.category("keys");
    // The count has to match as well: the loop below looks up just the names in the table and
    // would miss an additional variable.
    ASSERT_EQ(keys.variableCount(), std::size(kDefaultKeys));
    for (const auto& [name, value] : kDefaultKeys)
        EXPECT_EQ(config.category("keys").variable(name).value(), value) << name;
    // A cleared binding stays cleared after a restart; a changed one comes back.
    InputVirtualButton& buttons = manager.virtualDevices().button;
    // A cleared key is written as the name NONE and not left out. A missing variable would fall
    // back to the default, and KEY_W would return at the next load.
    buttons.value(btn::MoveFw).action0 = key::None;
    // 107 is the code of F5, which is also the default of another binding; one key on two bindings
    // is stored and read without objection.
    buttons.value(btn::QuickSave).action0 = 107;
    manager.saveBindings(config);
    manager.loadBindings(config);
    EXPECT_EQ(buttons.value(btn::MoveFw).action0, key::None);
    EXPECT_EQ(buttons.value(btn::QuickSave).action0, 107);
    // The section holds key names and nothing else, so the flags cannot come from the file; saving
    // and loading must leave them in place.
    EXPECT_EQ(buttons.value(btn::Special0).flags, 224);
}

TEST(KeyTables, TheWriterRefusesCodesOutsideTheNameTable)
{
    LogCapture log;
    IniFile config;
    InputHooks hooks;
    InputSetup setup;
    InputVirtualButton buttons(setup, hooks, nullptr);
    // 400 lies past the end of the names, so there is nothing to write for it. The variable stays
    // without a value, and the single log entry shows that the binding's second key was written
    // without complaint.
    buttons.value(0).action0 = 400;
    buttons.writeBinding(config, "keys", 0);
    EXPECT_FALSE(config.category("keys").variable("special0_0").hasValue());
    EXPECT_EQ(log.texts().size(), 1u);
}

} // namespace
} // namespace qm::test

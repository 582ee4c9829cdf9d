/*
 * Holds the constant tables behind the virtual buttons and hands them out as fixed-size views. One
 * table is indexed by virtual button and gives the default bindings, names and option flags; the
 * other is indexed by handler slot and gives the script property names. Both are purely
 * positional: the indices in the header's `btn` and `slot` namespaces are the only link to a row,
 * so inserting or moving a row shifts the meaning of those after it. The two orders differ, so a
 * button index must be mapped to a slot and not used as one.
 */
#include "input/ButtonTable.h"

#include "input/KeyCodes.h"

namespace qm {

namespace {

constexpr int32_t N = key::None;
// Key codes of the defaults.
constexpr int32_t MBTN0 = 6, MBTN1 = 7, MBTN2 = 8, JOY0 = 12, KEY_1 = 47, KEY_A = 57, KEY_C = 59, KEY_D = 60,
                  KEY_E = 61, KEY_I = 65, KEY_N = 70, KEY_R = 74, KEY_S = 75, KEY_T = 76, KEY_W = 79, Gray0 = 91,
                  Esc = 102, F1 = 103, Up = 118, Down = 119, Left = 120, Right = 121, PGUP = 127, PGDN = 128,
                  GRAVE = 129, CAPSLOCK = 131, SPACE = 132, LCONTROL = 135, LSHIFT = 137, RCONTROL = 139,
                  LBracket = 146, RBracket = 147;

// The flags are sums of `btnflag` bits: 224 is 32 + 64 + 128 (tap, double tap, long hold), 88 is 8
// + 16 + 64, 24 is 8 + 16 (hold on down, release on up), and 5 is 1 + 4 (press on down, with
// repeat). A missing row would still compile, leaving the last one zero-filled with a null
// configName, from which the binding code builds a std::string.
constexpr ButtonDefault kButtons[kVirtualButtonCount] = {
    {"btnSpecial0", "special0", MBTN0, JOY0, 224},
    {"btnSpecial1", "special1", MBTN1, JOY0 + 1, 1},
    {"btnAction", "action", N, N, 0},
    {"btnMoveFw", "forward", KEY_W, Up, 88},
    {"btnMoveBk", "back", KEY_S, Down, 24},
    {"btnMoveLf", "left", KEY_A, Left, 24},
    {"btnMoveRt", "right", KEY_D, Right, 24},
    {nullptr, "jump", N, N, 0},
    {"btnHint", "hint", SPACE, N, 1},
    {"btnSetMoveMode", "switchmove", LSHIFT, JOY0 + 6, 24},
    {"btnCrouch", "switchstance", LCONTROL, MBTN2, 2},
    {"btnCamera", "switchcamera", KEY_R, JOY0 + 7, 2},
    {"btnAlwaysRun", "alwaysrun", CAPSLOCK, N, 2},
    {"btnAutoMove", "automove", RCONTROL, N, 2},
    {"btnNextItem", "nextitem", RBracket, N, 5},
    {"btnPrevItem", "previtem", LBracket, N, 5},
    {"btnScrollUp", "scrollup", PGUP, N, 5},
    {"btnScrollDown", "scrolldown", PGDN, N, 5},
    {"btnMainMenu", "mainmenu", Esc, N, 2},
    {"btnGameMenu", "gamemenu", JOY0 + 1, N, 2},
    {"btnGameMenuInventory", "gamemenuinventory", KEY_I, JOY0 + 5, 2},
    {"btnGameMenuDialog", "gamemenudialog", KEY_E, N, 2},
    {"btnGameMenuReports", "gamemenureports", KEY_N, N, 2},
    {"btnGameMenuDocuments", "gamemenudocuments", KEY_T, N, 2},
    {"btnGameMenuMaps", "gamemenumaps", KEY_C, N, 2},
    {"btnQuickSave", "qsave", N, N, 2},
    {"btnQuickLoad", "qload", N, N, 2},
    {"btnPause", "pause", JOY0 + 10, N, 2},
    {"btnHotKey1", "hot1", KEY_1, N, 2},
    {"btnHotKey2", "hot2", KEY_1 + 1, N, 2},
    {"btnHotKey3", "hot3", KEY_1 + 2, N, 2},
    {"btnHotKey4", "hot4", KEY_1 + 3, N, 2},
    {"btnHotKey5", "hot5", KEY_1 + 4, N, 2},
    {"btnHotKey6", "hot6", KEY_1 + 5, N, 2},
    {"btnHotKey7", "hot7", KEY_1 + 6, N, 2},
    {"btnHotKey8", "hot8", KEY_1 + 7, N, 2},
    {"btnHotKey9", "hot9", KEY_1 + 8, N, 2},
    {"btnDebug0", "dbg0", Gray0, N, 2},
    {"btnDebug1", "dbg1", Gray0 + 1, N, 2},
    {"btnDebug2", "dbg2", Gray0 + 2, N, 2},
    {"btnDebug3", "dbg3", Gray0 + 3, N, 2},
    {"btnDebug4", "dbg4", Gray0 + 4, N, 2},
    {"btnDebug5", "dbg5", Gray0 + 5, N, 2},
    {"btnDebug6", "dbg6", Gray0 + 6, N, 2},
    {"btnDebug7", "dbg7", Gray0 + 7, N, 2},
    {"btnDebug8", "dbg8", Gray0 + 8, N, 2},
    {"btnDebug9", "dbg9", Gray0 + 9, N, 2},
    {"btnF1", "f1", F1, N, 2},
    {"btnF2", "f2", F1 + 1, N, 2},
    {"btnF3", "f3", F1 + 2, N, 2},
    {"btnF4", "f4", F1 + 3, N, 2},
    {"btnF5", "f5", F1 + 4, N, 2},
    {"btnF6", "f6", F1 + 5, N, 2},
    {"btnF7", "f7", F1 + 6, N, 2},
    {"btnF8", "f8", F1 + 7, N, 2},
    {"btnF9", "f9", F1 + 8, N, 2},
    {"btnF10", "f10", F1 + 9, N, 2},
    {"btnF11", "f11", F1 + 10, N, 2},
    {"btnF12", "f12", F1 + 11, N, 2},
    {"btnQuitGame", "quit", GRAVE, N, 2},
};

// Save games store the handler names in this order without their keys, so reordering would attach
// loaded handlers to other events. Note that scroll down (21) precedes scroll up (22) here, while
// the buttons run the other way round (16 is up, 17 is down).
constexpr const char* kSlots[kHandlerSlotCount] = {
    "onCatch", "onAction", "onBtnJump", "onBtnHint", "onBtnFwDown", "onBtnFwUp", "onBtnBkDown", "onBtnBkUp",
    "onBtnStepLeftDown", "onBtnStepLeftUp", "onBtnStepRightDown", "onBtnStepRightUp", "onAlwaysRun", "onAutoMove",
    "onSwitchMoveMode", "onSetMoveModeDown", "onSetMoveModeUp", "onCrouch", "onCamera", "onNextItem", "onPrevItem",
    "onScrollDown", "onScrollUp", "onOpenMainMenu", "onOpenGameMenu", "onOpenGameMenuInventory",
    "onOpenGameMenuDialogs", "onOpenGameMenuReports", "onOpenGameMenuDocuments", "onOpenGameMenuMaps", "onQuickSave",
    "onQuickLoad", "onPause", "onHot1", "onHot2", "onHot3", "onHot4", "onHot5", "onHot6", "onHot7", "onHot8",
    "onHot9", "onDebug0", "onDebug1", "onDebug2", "onDebug3", "onDebug4", "onDebug5", "onDebug6", "onDebug7",
    "onDebug8", "onDebug9", "onF1", "onF2", "onF3", "onF4", "onF5", "onF6", "onF7", "onF8", "onF9", "onF10",
    "onF11", "onF12", "onQuitGame",
};

} // namespace

// The view refers to a table with static storage, so it and the strings in it stay valid for the
// whole run.
std::span<const ButtonDefault, kVirtualButtonCount> buttonDefaults()
{
    return std::span<const ButtonDefault, kVirtualButtonCount>(kButtons);
}

// The count is part of the span's type, which lets the script binding expand one property for each
// slot at compile time.
std::span<const char* const, kHandlerSlotCount> handlerSlotNames()
{
    return std::span<const char* const, kHandlerSlotCount>(kSlots);
}

} // namespace qm

#pragma once

#include <cstdint>
#include <span>

namespace qm {

constexpr int32_t kVirtualButtonCount = 60;
constexpr int32_t kHandlerSlotCount = 65;

// Virtual button indices (`INPUT_VIRTUAL_BUTTONS`); 7 (jump) has no script constant.
namespace btn {
constexpr int32_t Special0 = 0, Special1 = 1, Action = 2, MoveFw = 3, MoveBk = 4, MoveLf = 5, MoveRt = 6, Jump = 7,
                  Hint = 8, SetMoveMode = 9, Crouch = 10, Camera = 11, AlwaysRun = 12, AutoMove = 13, NextItem = 14,
                  PrevItem = 15, ScrollUp = 16, ScrollDown = 17, MainMenu = 18, GameMenu = 19,
                  GameMenuInventory = 20, QuickSave = 25, QuickLoad = 26, Pause = 27, HotKey1 = 28, Debug0 = 37,
                  F1 = 47, QuitGame = 59;
} // namespace btn

// Option flags of a button.
namespace btnflag {
constexpr uint16_t PressOnDown = 1;
constexpr uint16_t PressOnUp = 2;
constexpr uint16_t Repeat = 4;
constexpr uint16_t HoldOnDown = 8;
constexpr uint16_t ReleaseOnUp = 16;
constexpr uint16_t PressOnTap = 32;
constexpr uint16_t DoubleTap = 64;
constexpr uint16_t LongHold = 128;
} // namespace btnflag

// Handler slots, in their stored order.
namespace slot {
constexpr int32_t Catch = 0, Action = 1, BtnJump = 2, BtnHint = 3, BtnFwDown = 4, BtnFwUp = 5, BtnBkDown = 6,
                  BtnBkUp = 7, StepLeftDown = 8, StepLeftUp = 9, StepRightDown = 10, StepRightUp = 11,
                  AlwaysRun = 12, AutoMove = 13, SwitchMoveMode = 14, SetMoveModeDown = 15, SetMoveModeUp = 16,
                  Crouch = 17, Camera = 18, NextItem = 19, PrevItem = 20, ScrollDown = 21, ScrollUp = 22,
                  OpenMainMenu = 23, OpenGameMenu = 24, OpenGameMenuInventory = 25, QuickSave = 30, QuickLoad = 31,
                  Pause = 32, Hot1 = 33, Debug0 = 42, F1 = 52, QuitGame = 64;
} // namespace slot

// One button's defaults: its script constant (null for 7), configuration name, bindings and flags.
struct ButtonDefault {
    const char* constant;
    const char* configName;
    int32_t binding0;
    int32_t binding1;
    uint16_t flags;
};

std::span<const ButtonDefault, kVirtualButtonCount> buttonDefaults();
// The 65 handler-slot names ("onCatch", ...), in slot order.
std::span<const char* const, kHandlerSlotCount> handlerSlotNames();

} // namespace qm

#pragma once

#include <array>
#include <functional>
#include <vector>

struct lua_State;

namespace qm {

// The script classes every subsystem registers, in their fixed order. Slots
// owned by higher layers stay empty until their subsystem fills them.
class ScriptRegistrations {
public:
    enum Slot : int {
        kClassSupport = 1,
        kWorldAndTime,
        kScreenActions,
        kDialogDataManager,
        kDialog,
        kParticle,
        kStillFrame,
        kTimers,
        kInputCore,
        kInputSetup,
        kInputCursor,
        kInputButton,
        kGame,
        kGameSetup,
        kQuest,
        kVariable,
        kGlobalsRoot,
        kLocalesRoot,
        kObject,
        kSprite,
        kLight,
        kController,
        kSound,
        kBlender,
        kTrigger,
        kAnimations,
        kMorph,
        kLastSlot = kMorph
    };
    using Function = std::function<void(lua_State*)>;

    // Fills the slots this library owns (class support, "Variable", "Blender").
    ScriptRegistrations();

    void set(int slot, Function function);
    bool filled(int slot) const;
    // What the slot registers, for messages and tests.
    static const char* describe(int slot);

    // A registration of the program that embeds the engine (a test program's own
    // classes), run after the table.
    void addExtra(Function function) { extra_.push_back(std::move(function)); }

    void registerAll(lua_State* state) const;

private:
    std::array<Function, kLastSlot + 1> slots_;
    std::vector<Function> extra_;
};

} // namespace qm

#pragma once

#include "input/InputSetup.h"
#include "input/InputVirtualButton.h"
#include "input/InputVirtualLook.h"
#include "input/InputVirtualPointer.h"
#include "script/ScriptReferable.h"

namespace qm {

class DataStream;

// What scripts see of input (the global `input`, script class "InputCore"): the cursor,
// the look sums, the 60 buttons and the settings.
class InputVirtualDevices : public ScriptReferable<InputVirtualDevices> {
public:
    static constexpr const char* kClassName = "InputCore";

    InputVirtualDevices(InputHooks& hooks, FreeCamera* freeCamera)
        : cursor(setup), look(setup), button(setup, hooks, freeCamera)
    {
    }

    // Their part of a save game: bytes, or a negative result (the rest is not read).
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

    InputSetup setup;
    InputVirtualPointer cursor;
    InputVirtualLook look;
    InputVirtualButton button;
};

} // namespace qm

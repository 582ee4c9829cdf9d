/*
 * Resets a virtual button: its press state alone, or its bindings as well.
 */
#include "input/InputVirtualButtonValue.h"

namespace qm {

void InputVirtualButtonValue::clear()
{
    action0 = key::None;
    action1 = key::None;
    clearState();
}

void InputVirtualButtonValue::clearState()
{
    held = false;
    down = false;
    lastTap = 0.0;
    pressTime = 0.0;
}

} // namespace qm

#include "input/InputManager.h"

namespace qm {

bool InputManager::init()
{
    initialized_ = true;
    return true;
}

void InputManager::update(const FrameTimeStep&) {}

int32_t InputManager::write(DataStream&)
{
    return 0;
}

int32_t InputManager::read(DataStream&)
{
    return 0;
}

void InputManager::shutdown()
{
    initialized_ = false;
}

} // namespace qm

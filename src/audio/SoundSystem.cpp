#include "audio/SoundSystem.h"

namespace qm {

std::recursive_mutex& SoundSystem::lock()
{
    return lock_;
}

bool SoundSystem::start()
{
    started_ = true;
    return true;
}

void SoundSystem::update(const FrameTimeStep&) {}

void SoundSystem::shutdown()
{
    started_ = false;
}

} // namespace qm

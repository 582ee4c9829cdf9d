#include "audio/SoundSystem.h"

namespace qm {

std::recursive_mutex& SoundSystem::lock()
{
    return lock_;
}

} // namespace qm

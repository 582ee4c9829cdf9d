#pragma once

#include <chrono>
#include <thread>

namespace qm {

// Takes a lock by trying to enter it and sleeping between tries, as the engine's
// sound lock (1 ms) and the session's loader lock (5 ms) are taken.
template <typename Lock>
void spinLock(Lock& lock, std::chrono::milliseconds pause)
{
    while (!lock.try_lock())
        std::this_thread::sleep_for(pause);
}

} // namespace qm

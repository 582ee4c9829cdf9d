#pragma once

#include <mutex>

namespace qm {

class SoundSystem {
public:
    std::recursive_mutex& lock();

private:
    std::recursive_mutex lock_;
};

} // namespace qm

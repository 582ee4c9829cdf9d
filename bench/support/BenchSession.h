#pragma once

#include "core/session/LoadingSession.h"

#include <mutex>

namespace qm::bench {

// A loading session that shows no progress, for benchmarks that load resources.
class BenchSession : public LoadingSession {
public:
    void updateProgress(int32_t, float) override {}
    std::recursive_mutex& loaderLock() override { return lock_; }

private:
    std::recursive_mutex lock_;
};

} // namespace qm::bench

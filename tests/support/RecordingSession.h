#pragma once

#include "core/session/LoadingSession.h"

#include <string>
#include <vector>

namespace qm::test {

// A game session that notes each progress report as "stage:fraction".
class RecordingSession : public LoadingSession {
public:
    void updateProgress(int32_t stage, float fraction) override
    {
        reports.push_back(std::to_string(stage) + ":" + std::to_string(fraction).substr(0, 4));
    }
    std::recursive_mutex& loaderLock() override { return lock; }

    std::vector<std::string> reports;
    std::recursive_mutex lock;
};

} // namespace qm::test

#pragma once

#include "core/session/LoadingSession.h"

namespace qm {

class SaveGame : public LoadingSession {
public:
    void updateProgress(int32_t stage, float fraction) override;
    std::recursive_mutex& loaderLock() override;

private:
    std::recursive_mutex loaderLock_;
};

} // namespace qm

#pragma once

#include "core/time/Time.h"

namespace qm {

// The game clock: follows the world clock (mode 0) or the fixed clock (mode 1), and can pause.
class GameTime : public Time {
public:
    enum Mode : int32_t { FollowWorld = 0, FollowFixed = 1 };

    GameTime(Time& world, Time& fixed) : world_(world), fixed_(fixed) {}

    double now(double speed) override;
    void advance(double speed) override;
    double step(double speed) override;

private:
    Time* followed();

    Time& world_;
    Time& fixed_;
};

} // namespace qm

#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

// How far a smoother stage moves toward its leader: 1 - e^(-(tL - tF)/tau) in [0, 1].
// A zero time constant reaches the leader at once instead of dividing by zero.
inline double followFactor(double leaderTime, double followerTime, float timeConstant)
{
    if (timeConstant == 0.0f) {
        return 1.0;
    }
    const double d = 1.0 - std::exp(-(leaderTime - followerTime) / timeConstant);
    return std::clamp(d, 0.0, 1.0);
}

// The follower's clock closes on its leader's by the same factor.
inline double followTime(double leaderTime, double followerTime, double factor)
{
    return followerTime * (1.0 - factor) + leaderTime * factor;
}

// n stages (new ones zero-filled, existing ones kept), stage i's time constant first + i*step.
template <typename Stage>
void setStageTimeConstants(std::vector<Stage>& stages, int n, float first, float step)
{
    stages.resize(size_t(std::max(n, 0)));
    for (size_t i = 0; i < stages.size(); ++i)
        stages[i].timeConstant = first + float(i) * step;
}

template <typename Stage>
void releaseStages(std::vector<Stage>& stages)
{
    stages.clear();
    stages.shrink_to_fit();
}

} // namespace qm

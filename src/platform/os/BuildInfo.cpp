#include "platform/os/BuildInfo.h"

#include <ctime>

// Defined by a source that the build writes at every link of the program.
extern "C" const long long qmBuildTime __attribute__((weak));

namespace qm::os {

std::optional<int64_t> buildTime()
{
    if (&qmBuildTime == nullptr)
        return std::nullopt;
    return int64_t(qmBuildTime);
}

std::string ctimeText(int64_t seconds)
{
    const auto time = time_t(seconds);
    char text[64] = {};
    if (!::ctime_r(&time, text))
        return {};
    return text;
}

} // namespace qm::os

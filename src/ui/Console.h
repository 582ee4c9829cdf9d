#pragma once

#include "script/ScriptRef.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class Log;
class StillFrameData;
class StillFrameDataItem;

// The on-screen log: the newest log lines in 48 rows of overlay text, each with a black
// shadow, the newest lowest. Its items belong to the overlay and are held by handle.
class Console {
public:
    static constexpr int32_t kRows = 48;
    static constexpr int32_t kChannels = 9;
    static constexpr int32_t kSeverities = 4;
    static constexpr int32_t kTextOrder = 1001;
    static constexpr int32_t kShadowOrder = 1000;

    explicit Console(StillFrameData& overlay) : overlay_(overlay) {}

    void createLines();
    void deleteLines();
    // Shows the log records not seen yet; records read while disabled or filtered are gone.
    void refresh(const Log& log);
    void addLine(const std::string& text, int32_t severity, int32_t channel);

    StillFrameDataItem* item(int32_t row, int32_t member) const;

    bool enabled = false;
    bool errorsOnly = false;
    std::array<bool, kChannels> channels{true, true, true, true, true, true, true, true, true};
    std::array<bool, kSeverities> severities{true, true, true, true};
    float fontSize = 1.0f;
    int32_t lineHeight = 16;

private:
    using Row = std::array<ScriptRef<StillFrameDataItem>, 2>;

    bool shows(int32_t severity, int32_t channel) const;
    void placeRows();

    StillFrameData& overlay_;
    std::array<Row, kRows> rows_{};
    size_t logCursor_ = 0;
    // The numbers of the records showing lines logged, not read yet (ascending).
    std::vector<size_t> ownRecords_;
};

} // namespace qm

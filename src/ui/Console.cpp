/*
 * Shows log records as coloured overlay text that scrolls upwards. createLines makes a text and a
 * shadow item per row, refresh reads the records that arrived since its last call, and addLine
 * filters each and puts it into row 0. Scrolling moves handles between rows and reuses the same
 * items. Without createLines the records are still read, but there is nothing to show them on.
 */
#include "ui/Console.h"

#include "core/log/Log.h"
#include "core/log/LogReaderScope.h"
#include "ui/StillFrameData.h"

#include <algorithm>
#include <cstdio>

namespace qm {

namespace {

struct Color {
    float r, g, b;
};

// On the script channel the severity matters only for errors, which are orange; other script lines
// are green, warnings included.
Color lineColor(int32_t severity, int32_t channel)
{
    if (channel == LOG_SCRIPT)
        return severity == LOG_SEVERITY_ERROR ? Color{1, 0.3f, 0} : Color{0, 1, 0};
    switch (severity) {
    case LOG_SYSTEM_ERROR: return {1, 0, 1};
    case LOG_SEVERITY_ERROR: return {1, 0, 0};
    case LOG_WARNING: return {1, 1, 0};
    default: return {1, 1, 1};
    }
}

} // namespace

// Member 0 is the text, 1 its shadow. Null for a position out of range or a row without an item.
StillFrameDataItem* Console::item(int32_t row, int32_t member) const
{
    if (row < 0 || row >= kRows || member < 0 || member > 1)
        return nullptr;
    return rows_[size_t(row)][size_t(member)].get();
}

void Console::createLines()
{
    // Removes the items of an earlier call, which would otherwise stay in the overlay after their
    // handles are overwritten.
    deleteLines();
    for (int32_t i = 0; i < kRows; ++i)
        for (int32_t j = 0; j < 2; ++j) {
            char name[32];
            std::snprintf(name, sizeof name, "console_%i_%i", i, j);
            StillFrameDataItem* line = overlay_.create(name);
            if (line) {
                line->x = 10;
                // Row 0 is lowest at 700; with a line height of 16, row 47 lands at 700 - 752 =
                // -52.
                line->y = float(700 - i * lineHeight);
                line->width = 1000;
                line->height = float(lineHeight);
                line->visible = false;
                line->order = j == 0 ? kTextOrder : kShadowOrder;
                line->particleOrder = line->order + 1;
            }
            rows_[size_t(i)][size_t(j)] = ScriptRef<StillFrameDataItem>(line);
        }
}

void Console::deleteLines()
{
    for (Row& row : rows_)
        for (ScriptRef<StillFrameDataItem>& line : row) {
            if (StillFrameDataItem* item = line.get())
                overlay_.remove(item);
            line = {};
        }
}

// Main thread. What showing a line logs itself (a missing console font) is passed over
// unseen: shown, it would log again on every frame. What other threads (the sound streaming)
// log meanwhile is shown at the next refresh.
void Console::refresh(const Log& log)
{
    // Records dropped before they were read are passed over.
    const size_t end = log.nextRecordNumber();
    // If the cursor stands at 10 and the oldest record kept is 25, reading goes on at 25. The end
    // was fixed before, so records logged during the loop wait for the next call.
    logCursor_ = std::max(logCursor_, log.firstRecordNumber());
    std::vector<size_t> own;
    own.swap(ownRecords_); // what showing the lines before logged, numbered from there on
    const LogReaderScope reading(log, ownRecords_);
    auto skip = own.begin();
    LogRecord record;
    for (; logCursor_ < end; ++logCursor_) {
        // Both sequences ascend, so one pass is enough: with own records 5, 7 and 9 and the cursor
        // at 7, 5 is stepped over and 7 is left out.
        while (skip != own.end() && *skip < logCursor_)
            ++skip;
        if (skip != own.end() && *skip == logCursor_)
            continue;
        if (log.recordNumbered(logCursor_, record))
            addLine(record.hasText ? record.text : std::string(), record.severity, record.channel);
    }
}

bool Console::shows(int32_t severity, int32_t channel) const
{
    // The range tests must precede the array lookups below, as both numbers index fixed arrays.
    if (!enabled || severity < 0 || severity >= kSeverities || channel < 0 || channel >= kChannels)
        return false;
    if (!severities[size_t(severity)] || !channels[size_t(channel)])
        return false;
    return !errorsOnly || severity == LOG_SYSTEM_ERROR || severity == LOG_SEVERITY_ERROR;
}

void Console::addLine(const std::string& text, int32_t severity, int32_t channel)
{
    if (!shows(severity, channel))
        return;
    // The row taken here is the oldest; its items are reused for the new line.
    Row newest = rows_[kRows - 1];
    // Runs from the top down so that no row is overwritten before it has been copied.
    for (int32_t i = kRows - 1; i > 0; --i)
        rows_[size_t(i)] = rows_[size_t(i - 1)];
    rows_[0] = newest;
    // Items keep their coordinates when handles move, so the rows have to be placed again.
    placeRows();
    const Color c = lineColor(severity, channel);
    for (int32_t j = 0; j < 2; ++j) {
        StillFrameDataItem* line = rows_[0][size_t(j)].get();
        if (!line)
            continue;
        StillFrameDataItem::setTextKeepFont("console", line, text, fontSize);
        line->visible = enabled;
        if (j == 0)
            line->setColor(c.r, c.g, c.b, 1);
        else
            line->setColor(0, 0, 0, 1);
    }
}

void Console::placeRows()
{
    for (int32_t r = 0; r < kRows; ++r) {
        StillFrameDataItem* text = rows_[size_t(r)][0].get();
        StillFrameDataItem* shadow = rows_[size_t(r)][1].get();
        if (!text || !shadow)
            continue;
        text->x = 10, text->y = float(700 - r * lineHeight);
        shadow->x = 12, shadow->y = float(702 - r * lineHeight);
    }
}

} // namespace qm

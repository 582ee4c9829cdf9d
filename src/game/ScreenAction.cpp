/*
 * Stores the clickable area of a screen action as a bit mask and finds which action of a screen
 * lies under a cell. Reading and writing use one fixed field order after the name, so both must be
 * changed together.
 */
#include "game/ScreenAction.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/ActionScreen.h"

namespace qm {

namespace {

size_t wordIndex(int32_t x, int32_t y)
{
    // Words run down a 32-cell-wide strip before the next strip begins: cell (40, 5) is bit 8 of
    // word 1 * 192 + 5 = 197.
    return size_t(x / 32 * ScreenAction::kRows + y);
}

} // namespace

bool ScreenAction::cell(int32_t x, int32_t y) const
{
    return inMask(x, y) && (mask[wordIndex(x, y)] >> (x % 32) & 1u);
}

void ScreenAction::setCell(int32_t x, int32_t y, bool set)
{
    if (!inMask(x, y))
        return;
    const uint32_t bit = 1u << (x % 32);
    uint32_t& word = mask[wordIndex(x, y)];
    word = set ? word | bit : word & ~bit;
}

int32_t ScreenAction::hitTest(int32_t x, const ActionScreen& screen, int32_t y, ScreenActionContext& context)
{
    int32_t best = -1;
    int32_t bestOrder = -1;
    for (size_t i = 0; i < screen.actions.size(); ++i) {
        const ScreenAction& action = screen.actions[i];
        // Only a lower order is skipped, so an equal one replaces the earlier hit: orders 5, 7, 7,
        // all hit and active, give index 2. The activity check comes last and is made only for
        // actions that could still win.
        if (!action.cell(x, y) || (bestOrder >= 0 && action.order < bestOrder))
            continue;
        if (!isActive(action.name, context))
            continue;
        best = int32_t(i);
        bestOrder = action.order;
    }
    return best;
}

int32_t ScreenAction::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.shortLengthString(name, kNameLimit).i32(order).i32(helpX).i32(helpY);
    for (float c : colour)
        out.f32(c);
    for (uint32_t word : mask)
        out.u32(word);
    out.u32(flags);
    return out.result();
}

int32_t ScreenAction::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    name = in.shortLengthString(kNameLimit);
    // The two length bytes are already consumed, hence the minus 2. A stream too short for the
    // fixed part fails here, before any field but the name has changed.
    if (in.failed() || !in.fits(1, kRecordBytes - 2))
        return -1;
    order = in.i32();
    helpX = in.i32();
    helpY = in.i32();
    for (float& c : colour)
        c = in.f32();
    for (uint32_t& word : mask)
        word = in.u32();
    flags = in.u32();
    return in.ok() ? stream.tell() - start : -1;
}

} // namespace qm

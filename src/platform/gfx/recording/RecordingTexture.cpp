/*
 * Builds a texture from a chain of surfaces and forwards each level's work to them. A level number
 * is checked against levels_ before use, and a call on a missing level is still recorded, with
 * InvalidCall. The levels are reached through their quiet methods, so the transcript shows the
 * texture's call and not a second one from the surface.
 */
#include "platform/gfx/recording/RecordingTexture.h"

#include "platform/gfx/recording/CallFormat.h"

namespace qm::gfx {

using namespace callformat;

// The id is copied into the base and not moved, because the chain still needs it to name the
// levels.
RecordingTexture::RecordingTexture(const std::shared_ptr<RecordingCore>& core, std::string id, Accounting accounting,
                                   const SurfaceDesc& top, std::uint32_t levels, bool lockable)
    : RecordedObject(core, id, accounting), pool_(top.pool), levels_(RecordingSurface::chain(core, id, top, levels, lockable))
{
    for (auto& level : levels_)
        level->countOn(this);
}

std::uint32_t RecordingTexture::levelCount() const
{
    recordCall("levelCount()");
    return static_cast<std::uint32_t>(levels_.size());
}

Result RecordingTexture::getLevelDesc(std::uint32_t level, SurfaceDesc& out) const
{
    Result r = Result::InvalidCall;
    if (level < levels_.size()) {
        out = levels_[level]->description();
        r = Result::Ok;
    }
    return recordCall(call("getLevelDesc", num(level)), r);
}

// The pointer handed out is borrowed: levels_ keeps ownership, so it must not be deleted or
// outlive the texture. On failure out is left as it was.
Result RecordingTexture::getSurfaceLevel(std::uint32_t level, Surface*& out)
{
    Result r = Result::InvalidCall;
    if (core().takeStillDrawing()) {
        r = Result::WasStillDrawing;
    } else if (level < levels_.size()) {
        out = levels_[level].get();
        r = Result::Ok;
    }
    return recordCall(call("getSurfaceLevel", num(level)), r);
}

Result RecordingTexture::lockRect(std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags)
{
    // A missing level is refused before lockQuiet, so it does not use up a pending still-drawing
    // answer.
    const Result r = level < levels_.size() ? levels_[level]->lockQuiet(out, rect) : Result::InvalidCall;
    return recordCall(call("lockRect", num(level), callformat::rect(rect), hex(flags)), r);
}

Result RecordingTexture::unlockRect(std::uint32_t level)
{
    const Result r = level < levels_.size() ? levels_[level]->unlockQuiet() : Result::InvalidCall;
    return recordCall(call("unlockRect", num(level)), r);
}

SurfaceMemory* RecordingTexture::levelMemory(std::uint32_t level)
{
    return level < levels_.size() ? &levels_[level]->memory() : nullptr;
}

} // namespace qm::gfx

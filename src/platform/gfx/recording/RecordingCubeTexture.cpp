/*
 * Answers and records calls on a cube texture whose six faces each own a chain of mip surfaces.
 * Calls that take a face and level share one bounds-checked lookup, and a miss there becomes
 * InvalidCall in the recorded line. Locks are carried out by the level's surface, while the cube
 * texture records the call.
 */
#include "platform/gfx/recording/RecordingCubeTexture.h"

#include "platform/gfx/recording/CallFormat.h"

namespace qm::gfx {

using namespace callformat;

RecordingCubeTexture::RecordingCubeTexture(const std::shared_ptr<RecordingCore>& core, std::string id,
                                           Accounting accounting, const SurfaceDesc& top, std::uint32_t levels,
                                           bool lockable)
    : RecordedObject(core, id, accounting), pool_(top.pool)
{
    for (std::size_t f = 0; f < faces_.size(); ++f) {
        // A cube texture with id cube1 passes the ids cube1.F0 to cube1.F5 to its face chains.
        faces_[f] = RecordingSurface::chain(core, id + ".F" + std::to_string(f), top, levels, lockable);
        for (auto& level : faces_[f])
            level->countOn(this);
    }
}

RecordingSurface* RecordingCubeTexture::find(CubeFace face, std::uint32_t level) const
{
    const auto f = static_cast<std::size_t>(face);
    // The level is checked against the chosen face's own chain, so the face test has to come
    // first.
    if (f >= faces_.size() || level >= faces_[f].size())
        return nullptr;
    return faces_[f][level].get();
}

std::uint32_t RecordingCubeTexture::levelCount() const
{
    recordCall("levelCount()");
    return static_cast<std::uint32_t>(faces_[0].size());
}

Result RecordingCubeTexture::getLevelDesc(std::uint32_t level, SurfaceDesc& out) const
{
    // All faces are built from the same top description and level count, so one face answers for
    // all six. On a bad level out is left as it was.
    const RecordingSurface* s = find(CubeFace::PositiveX, level);
    if (s)
        out = s->description();
    return recordCall(call("getLevelDesc", num(level)), s ? Result::Ok : Result::InvalidCall);
}

Result RecordingCubeTexture::getCubeMapSurface(CubeFace face, std::uint32_t level, Surface*& out)
{
    RecordingSurface* s = find(face, level);
    Result r = s ? Result::Ok : Result::InvalidCall;
    // A planned still-drawing answer is used up even for a bad face or level, and it replaces
    // InvalidCall; out is then not written.
    if (core().takeStillDrawing())
        r = Result::WasStillDrawing;
    else if (s)
        out = s;
    return recordCall(call("getCubeMapSurface", num(static_cast<std::uint32_t>(face)), num(level)), r);
}

Result RecordingCubeTexture::lockRect(CubeFace face, std::uint32_t level, LockedRect& out, const Rect* rect,
                                      std::uint32_t flags)
{
    RecordingSurface* s = find(face, level);
    const Result r = s ? s->lockQuiet(out, rect) : Result::InvalidCall;
    return recordCall(call("lockRect", num(static_cast<std::uint32_t>(face)), num(level), callformat::rect(rect), hex(flags)), r);
}

Result RecordingCubeTexture::unlockRect(CubeFace face, std::uint32_t level)
{
    RecordingSurface* s = find(face, level);
    const Result r = s ? s->unlockQuiet() : Result::InvalidCall;
    return recordCall(call("unlockRect", num(static_cast<std::uint32_t>(face)), num(level)), r);
}

} // namespace qm::gfx

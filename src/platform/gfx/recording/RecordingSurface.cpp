/*
 * Backs a surface with system memory and writes its public calls to the transcript. lockRect and
 * unlockRect wrap the quiet lock and unlock, which an owning texture calls directly so that one
 * call leaves one line. The description and the memory must agree, so they are set together at
 * construction and in reshape.
 */
#include "platform/gfx/recording/RecordingSurface.h"

#include <algorithm>

#include "platform/gfx/recording/CallFormat.h"

namespace qm::gfx {

using namespace callformat;

RecordingSurface::RecordingSurface(std::shared_ptr<RecordingCore> core, std::string id, Accounting accounting,
                                   const SurfaceDesc& desc, bool lockable)
    : RecordedObject(std::move(core), std::move(id), accounting),
      desc_(desc),
      lockable_(lockable),
      memory_(desc.format, desc.width, desc.height)
{
}

std::vector<std::unique_ptr<RecordingSurface>> RecordingSurface::chain(const std::shared_ptr<RecordingCore>& core,
                                                                       const std::string& owner, SurfaceDesc top,
                                                                       std::uint32_t count, bool lockable)
{
    std::vector<std::unique_ptr<RecordingSurface>> levels;
    const Accounting quiet{top.pool, 0, false, false};
    for (std::uint32_t i = 0; i < count; ++i) {
        SurfaceDesc d = top;
        // Each side halves on its own and stops at 1: a 256x64 top gives 2x1 at level 7, where 64
        // >> 7 is 0. The shift needs i below 32.
        d.width = std::max(1u, top.width >> i);
        d.height = std::max(1u, top.height >> i);
        levels.push_back(std::make_unique<RecordingSurface>(core, owner + ".L" + std::to_string(i), quiet, d, lockable));
    }
    return levels;
}

SurfaceDesc RecordingSurface::desc() const
{
    recordCall("desc()");
    return desc_;
}

// The still-drawing answer is taken first, so it comes before the refusal of an unlockable
// surface.
Result RecordingSurface::lockQuiet(LockedRect& out, const Rect* rect)
{
    if (core().takeStillDrawing())
        return Result::WasStillDrawing;
    if (!lockable_)
        return Result::InvalidCall;
    return memory_.lock(out, rect);
}

Result RecordingSurface::lockRect(LockedRect& out, const Rect* rect, std::uint32_t flags)
{
    // The parameter rect hides the formatting function, hence the qualified name.
    return recordCall(call("lockRect", callformat::rect(rect), hex(flags)), lockQuiet(out, rect));
}

Result RecordingSurface::unlockRect()
{
    return recordCall("unlockRect()", memory_.unlock());
}

void RecordingSurface::reshape(const SurfaceDesc& desc)
{
    desc_ = desc;
    memory_ = SurfaceMemory(desc.format, desc.width, desc.height);
}

// The larger side decides: 256x64 has 9 levels. A size of 0 gives 1.
std::uint32_t fullChainLength(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t levels = 1;
    for (std::uint32_t size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    return levels;
}

} // namespace qm::gfx

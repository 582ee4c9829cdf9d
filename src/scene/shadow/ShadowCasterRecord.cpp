/*
 * Runs the fade of a single shadow and stores its state. The owner sets or clears the stale bit,
 * then calls updateFade once per sub-step; a record that comes back still stale is finished. A
 * negative progress means that no fade is running.
 */
#include "scene/shadow/ShadowCasterRecord.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/shadow/ShadowTileAtlas.h"

#include <bit>

namespace qm {

void ShadowCasterRecord::takeTile(const ShadowTile& tile)
{
    tileSize = tile.size;
    tileIndex = tile.index;
    tileRect = {tile.u, tile.v, tile.width, tile.height};
}

// tileRect keeps its old values; hasTile goes by tileSize alone.
void ShadowCasterRecord::clearTile()
{
    tileSize = 0;
    tileIndex = -1;
}

// Starts from the current fade, so a reversal does not jump. Speed 0 sets the target at once,
// which also avoids dividing by zero.
void ShadowCasterRecord::startFade(float target, float speed)
{
    fadeTarget = target;
    if (fade == target || speed == 0.0f) {
        fade = target;
        progress = -1.0;
        duration = 0.0;
        return;
    }
    fadeStart = fade;
    duration = 1.0 / double(speed);
    progress = 0.0;
}

void ShadowCasterRecord::runFade(double delta)
{
    if (progress < 0.0)
        return;
    if (duration == 0.0) {
        fade = 0.0f;
        progress = -1.0;
        return;
    }
    // At speed 2 the duration is 0.5 s, so a first delta of 0.25 gives t = 0.5, halfway to the
    // target.
    progress += delta;
    double t = progress / duration;
    if (t >= 1.0) {
        t = 1.0;
        progress = -1.0;
        duration = 0.0;
    }
    fade = float((1.0 - t) * fadeStart + t * fadeTarget);
}

void ShadowCasterRecord::updateFade(float speed, double delta)
{
    clearTile();
    const bool stale = (flags & kStale) != 0;
    bool starting = false;
    if (!(flags & kActive)) {
        if (stale)
            return;
        flags |= kActive;
        startFade(1.0f, speed);
        starting = true;
    } else if (stale) {
        if (fadeTarget != 0.0f)
            startFade(0.0f, speed);
        // Tested before runFade, so a shadow that reaches 0 in this step is dropped in the next
        // one.
        if (fade == 0.0f) {
            flags &= ~kActive;
            return;
        }
        flags &= ~kStale;
    }
    // The light came back while the shadow faded out.
    if (!starting && !stale && fadeTarget == 0.0f)
        startFade(1.0f, speed);
    runFade(delta);
}

// Six floats, three integers, three floats and two 64-bit values make the 64 bytes of kStateSize.
void ShadowCasterRecord::write(StreamWriter& out) const
{
    out.f32(lightDirection.x).f32(lightDirection.y).f32(lightDirection.z);
    out.f32(casterCentre.x).f32(casterCentre.y).f32(casterCentre.z);
    out.u32(flags).u32(caster).u32(light);
    out.f32(fade).f32(fadeStart).f32(fadeTarget);
    out.u64(std::bit_cast<uint64_t>(progress)).u64(std::bit_cast<uint64_t>(duration));
}

void ShadowCasterRecord::read(StreamReader& in)
{
    lightDirection = {in.f32(), in.f32(), in.f32()};
    casterCentre = {in.f32(), in.f32(), in.f32()};
    flags = in.u32();
    caster = in.u32();
    light = in.u32();
    fade = in.f32();
    fadeStart = in.f32();
    fadeTarget = in.f32();
    // The stored progress and duration are read past to keep the stream in step, then replaced.
    in.u64();
    in.u64();
    progress = 0.0;
    duration = 0.1;
    clearTile();
}

} // namespace qm

/*
 * Ties a scene's rain to its shared resource record and draws it from the render list. The shown
 * flag drives everything: renderPass allocates on the first callback after it is set and releases
 * on the first one after it is cleared. Each draw finds the camera's cell, moves device buffers to
 * the segments near it, then hands a splash pass and a streak pass to the painter.
 */
#include "scene/rain/RainMap.h"

#include "core/log/Log.h"
#include "model/MeshStreamUpload.h"
#include "scene/rain/RainCells.h"
#include "scene/rain/RainPainter.h"

namespace qm {

RainMap::RainMap(ResourceRecord<KzRainMapData>& record) : record_(record) {}

// The record is held by reference and used here, so it must outlive the map.
RainMap::~RainMap()
{
    if (flags & kRegistered)
        release();
}

bool RainMap::allocate(int32_t textureQuality)
{
    // The reference is pushed once; a repeated call, such as a retry after a failed texture, skips
    // this and only redoes the rest.
    if (!(flags & kRegistered)) {
        if (!record_.pushReference(*this))
            return false;
        flags |= kRegistered;
    }
    ResourceEntry<KzRainMapData>& entry = record_.entry();
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    KzRainMapData* data = entry.data();
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) || !data)
        return Log::error("Can't push rain map [%s]: Rain data NOT found", record_.name());
    // From here a failure is remembered but does not stop the work, so both textures and the mesh
    // data are tried and each failure is logged. The map stays registered even then, which lets
    // release undo the part that succeeded.
    bool ok = true;
    const std::pair<TextureHandle*, const char*> textures[] = {{&splash_, "drops"}, {&streak_, "ripple"}};
    const std::string* names[] = {&data->setup.splashTexture, &data->setup.streakTexture};
    for (size_t i = 0; i < 2; ++i) {
        TextureHandle& t = *textures[i].first;
        t.init(names[i]->c_str(), TextureHandle::kFlat, 1, 1, 1);
        if (!t.allocate(textureQuality, 0, 0, false))
            ok = Log::error("Can't allocate rain map [%s] texture", textures[i].second);
    }
    if (!entry.has(ResourceEntryBase::ALLOCATED) && !entry.allocate(false))
        ok = Log::error("Can't allocate rain data [%s] mesh streams", record_.name());
    flags = ok ? flags | kAllocated : flags & ~kAllocated;
    return ok;
}

void RainMap::release()
{
    if (flags & kRegistered) {
        record_.popReference(*this);
        flags &= ~kRegistered;
    }
    splash_.release(false);
    streak_.release(false);
    ResourceEntry<KzRainMapData>& entry = record_.entry();
    if (entry.has(ResourceEntryBase::ALLOCATED))
        entry.deallocate();
    // Freed after the entry is deallocated, and only with a loaded header, as the data pointer is
    // not asked for otherwise.
    if (KzRainMapData* data = entry.has(ResourceEntryBase::HEADER_LOADED) ? entry.data() : nullptr)
        data->freeAll();
    flags &= ~kAllocated;
}

int32_t RainMap::renderPass(int32_t current, int32_t mode, RainPainter& painter)
{
    if (flags & kShown) {
        // A failed allocation clears the shown flag, so it is not tried again on every callback;
        // the next one releases the map if it had got as far as registering.
        if (!(flags & kRegistered) && !allocate(painter.textureQuality())) {
            flags = (flags & ~kShown) | kFailed;
            return 0;
        }
        if (painter.secondaryRender())
            return 0;
        if (mode != 1)
            return -1;
        // With level 10000, a call at 0 returns 10000 to be called again there, the call at 10000
        // draws and returns 0, and a later level has nothing left to do.
        if (current > level)
            return 0;
        if (current < level)
            return level;
        draw(painter);
        return 0;
    }
    if (flags & kRegistered)
        release();
    return 0;
}

void RainMap::updateResidency(KzRainMapData& data)
{
    const MeshDevice device = KzRainMapData::currentDevice();
    for (RainSegment& s : data.segments) {
        if (!s.stream)
            continue;
        // Without a device nothing is uploaded, but segments that left the window still give up
        // their buffers. The stream object itself stays, so a segment can be uploaded again when
        // the camera returns.
        if (s.visible && !s.stream->uploaded && device.target.device)
            uploadMeshStream(0, device.target, *s.stream);
        else if (!s.visible && s.stream->uploaded)
            s.stream->releaseBuffer();
    }
}

bool RainMap::draw(RainPainter& painter)
{
    KzRainMapData* data = record_.entry().data();
    if (!data || !record_.entry().has(ResourceEntryBase::HEADER_LOADED))
        return false;
    int32_t column = 0;
    int32_t row = 0;
    RainCells::cameraCell(*data, painter.cameraPosition(), column, row);
    // Marking comes before the residency update, and both before the passes: the painter refuses a
    // stream that is not uploaded.
    RainCells::markVisible(*data, column, row);
    updateResidency(*data);
    const RainSetup& s = data->setup;
    const float frames = float(s.splashFrames);
    RainPassDraw splash;
    splash.vertexShader = "VS_RAINMAP_DROP";
    splash.pixelShader = "PS_RAINMAP_RENDER";
    splash.colour = s.splashColour;
    // Frame count, its reciprocal and the share of one atlas column, so 8 frames in 4 columns give
    // 8, 0.125 and 0.25; a zero count gives 0 instead of a division by zero.
    splash.frames = {frames, frames != 0.0f ? 1.0f / frames : 0.0f, s.atlasColumns ? 1.0f / float(s.atlasColumns) : 0.0f, 0.0f};
    splash.quad = {s.splashWidth, s.splashHeight, 0.0f, 0.0f};
    splash.timeScale = float(s.cycleScale);
    splash.texture = &splash_;
    splash.data = data;
    splash.cells = RainCells::pass(*data, column, row, false);
    // Starts as a copy, so the streaks share the data and the first two frame values; the third
    // slot is replaced below by the fall value.
    RainPassDraw streak = splash;
    streak.streak = true;
    streak.vertexShader = "VS_RAINMAP_RIPPLE";
    streak.colour = s.streakColour;
    streak.frames[2] = s.streakFall;
    streak.quad = {s.streakWidth, s.streakHeight, 0.0f, 0.0f};
    streak.timeScale = float(s.streakFramesPerSecond);
    streak.texture = &streak_;
    streak.cells = RainCells::pass(*data, column, row, true);
    const bool drawn = painter.drawPass(splash);
    // The streak call stands left of the && so that it runs even when the splash pass failed.
    return painter.drawPass(streak) && drawn;
}

} // namespace qm

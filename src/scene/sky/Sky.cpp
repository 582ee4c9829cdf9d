/*
 * Keeps one scene's sky state and feeds its current settings to the renderer. push takes a
 * reference on the shared settings record and pop gives it back along with the textures. Each
 * update looks up the entry for the present time of day and weather, loading the settings on first
 * need, moves the cloud phases and copies twelve values into an array shared by all skies. Saved
 * state is restored by read without touching the settings record.
 */
#include "scene/sky/Sky.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/time/FrameTimeStep.h"
#include "render/texture/TextureHandle.h"

namespace qm {
namespace {

// Shared by all Sky objects and not owned; it must have room for twelve floats and stay alive
// while it is set.
float* renderTuning = nullptr;

struct TextureSetup {
    const char* name;
    uint8_t flag;
};
constexpr TextureSetup kTextures[4] = {{"sky_main", 1}, {"sky_clouds", 1}, {"sky_rain", 0}, {"sky_fog", 1}};

} // namespace

Sky::Sky(ResourceRecord<KzSkyDataInstance>& settings) : settings_(settings)
{
    for (size_t i = 0; i < textures_.size(); ++i) {
        textures_[i] = std::make_unique<TextureHandle>();
        textures_[i]->init(kTextures[i].name, TextureHandle::kFlat, 1, 1, kTextures[i].flag);
    }
}

Sky::~Sky()
{
    if (flags & FLAG_PUSHED)
        Log::error("Deallocate scene sky before destructor call");
    if (flags & FLAG_REGISTERED)
        Log::error("Unregister scene sky before destructor call");
    // The reference goes back even when pop was not called, so settings_ has to outlive the sky.
    if (resourcePushed())
        settings_.popReference(*this);
}

void Sky::setRenderTuning(float* values)
{
    renderTuning = values;
}

bool Sky::push()
{
    if (!settings_.pushReference(*this))
        return Log::error("Can't register sky [%s]", settings_.name());
    flags |= FLAG_REGISTERED | FLAG_PUSHED;
    return true;
}

bool Sky::pop()
{
    // A refused pop returns before anything changes: the flags stay set and the textures are kept.
    if (!settings_.popReference(*this))
        return Log::error("Can't pop sky [%s]", settings_.name());
    flags &= ~FLAG_REGISTERED;
    for (auto& texture : textures_)
        texture->release(false);
    flags &= ~FLAG_PUSHED;
    return true;
}

int32_t Sky::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.f32(cloudPhaseU).f32(cloudPhaseV).u32(flags).u32(weather).u32(timeOfDay);
    return out.result();
}

int32_t Sky::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    // All five values go into locals first, so a short stream leaves the sky as it was.
    const float u = in.f32(), v = in.f32();
    const uint32_t savedFlags = in.u32(), savedWeather = in.u32(), savedTime = in.u32();
    if (in.failed())
        return -1;
    cloudPhaseU = u;
    cloudPhaseV = v;
    // Registration belongs to the running object and not to the save: stored flags of 7 come back
    // as 1.
    flags = savedFlags & ~(FLAG_REGISTERED | FLAG_PUSHED);
    // Weather and time of day index a 4 x 4 table: stored values outside it are clamped.
    weather = std::min(savedWeather, 3u);
    timeOfDay = std::min(savedTime, 3u);
    return stream.tell() - start;
}

KzSkyDataInstance* Sky::loadedSettings()
{
    ResourceEntry<KzSkyDataInstance>& entry = settings_.entry();
    // An entry marked UNAVAILABLE is not asked to load, which matters because this runs on each
    // update.
    if (!entry.has(ResourceEntryBase::HEADER_LOADED)) {
        if (entry.has(ResourceEntryBase::UNAVAILABLE) || !entry.loadHeader(nullptr))
            return nullptr;
    }
    return entry.data();
}

const SkyEntry* Sky::currentEntry()
{
    KzSkyDataInstance* sky = loadedSettings();
    return sky ? &sky->entry(timeOfDay, weather) : nullptr;
}

bool Sky::update(const FrameTimeStep& step)
{
    const SkyEntry* entry = currentEntry();
    if (!entry)
        return false;
    const float dt = float(step.world.step);
    // The clouds drift along v at a tenth of their speed along u: speed 0.02 over a step of 0.5
    // adds 0.01 to u and 0.001 to v.
    cloudPhaseU += (*entry)[SkyEntry::CLOUDS_SPEED] * dt;
    cloudPhaseV += (*entry)[SkyEntry::CLOUDS_SPEED] * dt * 0.1f;
    return copyRenderValues();
}

bool Sky::copyRenderValues()
{
    const SkyEntry* entry = currentEntry();
    if (!entry)
        return false;
    // Without a tuning array there is nothing to write, yet the result is still true; false means
    // only that no settings could be had.
    if (renderTuning) {
        for (int32_t i = 0; i < 7; ++i)
            renderTuning[i] = (*entry)[SkyEntry::DEPH + i];
        renderTuning[7] = (*entry)[SkyEntry::FOG_TIME];
        renderTuning[8] = (*entry)[SkyEntry::FOG_TIME + 1];
        for (int32_t i = 0; i < 3; ++i)
            renderTuning[9 + i] = (*entry)[SkyEntry::HORIZON_COLOR + i];
    }
    return true;
}

} // namespace qm

/*
 * Loads, checks, stores and looks up a table of sky settings by time of day and weather. Reading
 * fills a fresh instance and passes it on only when the stream was long enough and each value is
 * within its bounds, so callers get a complete table or null. Writing puts out the same floats in
 * the same order, without a range check.
 */
#include "scene/sky/KzSkyDataInstance.h"

#include <algorithm>

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/sky/SkyBounds.h"

namespace qm {

int32_t KzSkyDataInstance::readFromStream(const char* name, DataStream& stream,
                                          std::unique_ptr<KzSkyDataInstance>& out)
{
    auto sky = std::make_unique<KzSkyDataInstance>();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    for (SkyEntry& entry : sky->entries) {
        // One check covers a whole entry, so its values can be read without a check each. The
        // reader keeps the failure until it is tested after the loop.
        if (!in.fits(1, SkyEntry::kStoredSize))
            in.fail();
        for (float& v : entry.values)
            v = in.f32Unchecked();
    }
    // The range test is skipped once reading has failed, so a short stream is not also reported as
    // holding bad values.
    if (in.ok() && !sky->withinRange(name))
        in.fail();
    if (in.failed()) {
        Log::error("Can't load sky [%s] data", name);
        out.reset();
        return -1;
    }
    out = std::move(sky);
    return stream.tell() - start;
}

int32_t KzSkyDataInstance::readHeader(DataStream& stream, ResourceEntry<KzSkyDataInstance>& entry)
{
    std::unique_ptr<KzSkyDataInstance> sky;
    const int32_t result = readFromStream(entry.name(), stream, sky);
    // After a failure sky is null, and the entry is handed that null.
    entry.setData(std::move(sky));
    return result;
}

int32_t KzSkyDataInstance::write(DataStream& stream) const
{
    StreamWriter out(stream);
    for (const SkyEntry& entry : entries)
        for (float v : entry.values)
            out.f32(v);
    return out.result();
}

bool KzSkyDataInstance::withinRange(const char* name) const
{
    static constexpr const char* kTimes[4] = {"morning", "day", "evening", "nighttime"};
    static constexpr const char* kWeathers[4] = {"clear", "clouds", "rain", "fog"};
    for (int32_t i = 0; i < kEntryCount; ++i) {
        const int32_t value = skyEntryOutOfRange(entries[size_t(i)]);
        // Index 0 is a valid hit, since only -1 means that all is well. Entry 6 is reported as
        // rain (6 % 4 = 2) and day (6 / 4 = 1).
        if (value >= 0)
            return Log::error("Sky [%s]: %s out of range (%s:%s)", name, skyValueKey(value), kWeathers[i % 4],
                              kTimes[i / 4]);
    }
    return true;
}

const SkyEntry& KzSkyDataInstance::entry(uint32_t timeOfDay, uint32_t weather) const
{
    // Both arguments are unsigned, so clamping from above is enough: time 7 with weather 2 gives 3
    // * 4 + 2 = 14.
    return entries[std::min(timeOfDay, 3u) * 4 + std::min(weather, 3u)];
}

} // namespace qm

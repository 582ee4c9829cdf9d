#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "resources/manager/ResourceEntry.h"
#include "scene/sky/SkyEntry.h"

namespace qm {

class DataStream;

// A scene's sky settings: one entry per time of day (morning, day, evening, nighttime)
// and weather (clear, clouds, rain, fog), at index time * 4 + weather. A ".sky" file is
// exactly these 1472 bytes.
class KzSkyDataInstance {
public:
    static constexpr int32_t kEntryCount = 16;
    static constexpr int32_t kStoredSize = kEntryCount * SkyEntry::kStoredSize;

    // Reads a new instance (defaults first); on a negative result logs "Can't load sky
    // [%s] data" and keeps nothing. A value out of range (SkyBounds) is such a failure,
    // logged with its key, weather and time of day first.
    static int32_t readFromStream(const char* name, DataStream& stream, std::unique_ptr<KzSkyDataInstance>& out);
    static int32_t readHeader(DataStream& stream, ResourceEntry<KzSkyDataInstance>& entry);
    int32_t write(DataStream& stream) const;

    // The entry of a time of day and weather; values outside 0..3 are clamped into the table.
    const SkyEntry& entry(uint32_t timeOfDay, uint32_t weather) const;
    // False, logged with the key of the first value out of range, when one is.
    bool withinRange(const char* name) const;

    std::array<SkyEntry, kEntryCount> entries;
};

} // namespace qm

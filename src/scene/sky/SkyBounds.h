#pragma once

#include <cstdint>

namespace qm {

struct SkyEntry;

// What sky settings may hold. Colours are nominally 0..1 (a source's 0..255 over 255): up
// to ten times that is kept, as for lights. The cloud layer scrolls at most ten texture
// widths a second either way, so its phase keeps its precision through a long session.
// Fog distances, fog density and the post-processing tuning values stay within 100 km
// either way.
inline constexpr float kMaxSkyColour = 10.0f;
inline constexpr float kMaxCloudSpeed = 10.0f;
inline constexpr float kMaxSkyValue = 100000.0f;

// The source key of value `index` of an entry ("deph", "cloudsspeed", ...).
const char* skyValueKey(int32_t index);
// True when value `index` of an entry may hold v (false for NaN and infinities).
bool skyValueWithin(int32_t index, float v);
// The index of the first value of the entry out of range, or -1.
int32_t skyEntryOutOfRange(const SkyEntry& entry);

} // namespace qm

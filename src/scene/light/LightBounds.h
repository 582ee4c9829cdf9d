#pragma once

#include "core/math/Vector3.h"

namespace qm {

class KzLight;
struct LightSet;

// What light data may hold. Colours are nominally 0..1: up to ten times that is kept for
// over-bright lights. A light's radius and a direct light's distance are its range: not
// positive, it lights nothing and its inverse range is infinite; beyond 100 km it reaches
// past any world.
inline constexpr float kMaxLightColour = 10.0f;
inline constexpr float kMinLightSize = 0.001f;
inline constexpr float kMaxLightSize = 100000.0f;
// A light set's shadow values are at most this (100 km).
inline constexpr float kMaxLightSetValue = 100000.0f;

// Every component finite and within 0..kMaxLightColour.
bool lightColourWithin(const Vector3& colour);
// "colour", "pose", "radius" or "distance" when that value of the light is out of range
// (poses as scene records keep them); else null.
const char* lightOutOfRange(const KzLight& light);
// "colour" when a colour of the set is out of range, "shadow" when a shadow value is negative
// (the source text cannot write a minus sign), not finite or beyond 100 km; else null.
const char* lightSetOutOfRange(const LightSet& set);

} // namespace qm

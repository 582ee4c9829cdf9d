#pragma once

#include "core/math/Vector3.h"

#include <array>
#include <cstdint>

namespace qm {

class Light;
class StreamReader;
struct ShadowPassRecord;
class StreamWriter;
struct ShadowTile;

// One caster's shadow from one light: direction, centre, its tile of the shadow texture and
// the fade that brings the shadow in when the light starts reaching the caster and out when
// it stops.
struct ShadowCasterRecord {
    static constexpr uint32_t kActive = 1u << 1;
    static constexpr uint32_t kStale = 1u << 2;
    // Bytes of the saved state.
    static constexpr uint32_t kStateSize = 64;

    Vector3 lightDirection;
    Vector3 casterCentre;
    std::array<float, 16> projection{};
    std::array<float, 4> tileRect{}; // u, v, width, height
    int32_t tileSize = 0;
    int32_t tileIndex = -1;
    uint32_t flags = 0;
    float fade = 0.0f;
    float fadeStart = 0.0f;
    float fadeTarget = 0.0f;
    double progress = -1.0;
    double duration = 0.0;
    uint32_t caster = 0;
    uint32_t light = 0;

    bool hasTile() const { return tileSize > 0; }
    void takeTile(const ShadowTile& tile);
    void clearTile();
    // One sub-step: starts, runs or ends the fade by the active and stale bits; speed in 1/s.
    void updateFade(float speed, double delta);

    // Draws the caster into its tile (ShadowCasterRender.cpp): false without a tile, light or
    // visible caster.
    bool render();
    // The caster's projection from its light: seen along the direction from 15 units before
    // the centre, orthographic over the radius, placed in the record's tile.
    void project(const Vector3& centre, const Vector3& direction, float radius);
    // The record's light; null when the handle names no light.
    Light* lightObject() const;
    // What the element passes draw the caster and the receivers with.
    ShadowPassRecord passRecord() const;

    void write(StreamWriter& out) const;
    // A fade in progress finishes within 0.1 s after a load; the tile comes with the next update.
    void read(StreamReader& in);

private:
    void startFade(float target, float speed);
    void runFade(double delta);
};

} // namespace qm

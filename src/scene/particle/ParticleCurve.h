#pragma once

#include <array>
#include <cstdint>

namespace qm {

class StreamReader;
class StreamWriter;

// A parameter over normalized time: 100 samples at i / 99 (800 bytes stored).
struct ParticleCurve {
    static constexpr int32_t kSamples = 100;
    static constexpr int32_t kStoredSize = kSamples * 8;

    std::array<double, kSamples> samples{};

    // Linear between neighbouring samples; t is clamped to [0, 1] and NaN counts as 0.
    double evaluate(double t) const;
    // A value between two bounds evaluated at t, u in [0, 1] picking it from the lower one up.
    static double between(const ParticleCurve& a, const ParticleCurve& b, double t, double u);
    // Between with u from the engine's generator.
    static double randomBetween(const ParticleCurve& a, const ParticleCurve& b, double t);

    void fill(double value) { samples.fill(value); }
    void read(StreamReader& in);
    void write(StreamWriter& out) const;
};

// Curves are stored in threes: two bounds and one the game does not use (or x, y, z).
using ParticleCurveTriple = std::array<ParticleCurve, 3>;

} // namespace qm

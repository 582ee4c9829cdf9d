#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {

class StreamReader;
class StreamWriter;

// A parameter over normalized time: 100 samples at i / 99 (800 bytes stored).
struct ParticleCurve {
    static constexpr int32_t kSamples = 100;
    static constexpr int32_t kStoredSize = kSamples * 8;

    // Where a time falls between two samples; one serves every curve read at that time.
    struct Point {
        int32_t i = 0, j = 0;
        double f = 0.0;
    };

    // The two bounds of a value between two curves at one point, the lower first.
    struct Range {
        double lo = 0.0, hi = 0.0;
        // The value u in [0, 1] picks from the lower bound up.
        double pick(double u) const { return lo + u * (hi - lo); }
    };

    std::array<double, kSamples> samples{};

    // t clamped to [0, 1], NaN counting as 0.
    static Point at(double t)
    {
        // A NaN or out-of-range time would index outside the samples.
        if (!(t > 0.0))
            t = 0.0;
        t = t < 1.0 ? t : 1.0;
        Point p;
        p.i = int32_t(t * 99.0);  // t * 99 is in [0, 99]: truncation is the floor
        p.j = p.i + 1;
        p.f = t * 99.0 - double(p.i);
        if (p.j >= kSamples) {
            p.i = p.j = kSamples - 1;
            p.f = 1.0;
        }
        return p;
    }
    double evaluate(Point p) const { return (1.0 - p.f) * samples[std::size_t(p.i)] + p.f * samples[std::size_t(p.j)]; }
    // Linear between neighbouring samples at at(t).
    double evaluate(double t) const { return evaluate(at(t)); }
    // True when every read narrowed to float gives the same value, stored in `value`: all
    // samples hold the same bits, and that value lies far enough from the float rounding
    // boundaries for the interpolation's rounding not to reach one.
    bool constantFloat(float& value) const;
    static Range range(const ParticleCurve& a, const ParticleCurve& b, Point p);
    // A value between two bounds evaluated at p, u in [0, 1] picking it from the lower one up.
    static double between(const ParticleCurve& a, const ParticleCurve& b, Point p, double u)
    {
        return range(a, b, p).pick(u);
    }
    static double between(const ParticleCurve& a, const ParticleCurve& b, double t, double u)
    {
        return between(a, b, at(t), u);
    }
    // Between with u from the engine's generator.
    static double randomBetween(const ParticleCurve& a, const ParticleCurve& b, Point p);
    static double randomBetween(const ParticleCurve& a, const ParticleCurve& b, double t)
    {
        return randomBetween(a, b, at(t));
    }

    void fill(double value) { samples.fill(value); }
    void read(StreamReader& in);
    void write(StreamWriter& out) const;
};

// Curves are stored in threes: two bounds and one the game does not use (or x, y, z).
using ParticleCurveTriple = std::array<ParticleCurve, 3>;

} // namespace qm

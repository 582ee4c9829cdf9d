#include "scene/particle/ParticleCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/math/Random.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

ParticleCurve::Range ParticleCurve::range(const ParticleCurve& a, const ParticleCurve& b, Point p)
{
    const double x = a.evaluate(p), y = b.evaluate(p);
    return {std::min(x, y), std::max(x, y)};
}

double ParticleCurve::randomBetween(const ParticleCurve& a, const ParticleCurve& b, Point p)
{
    return between(a, b, p, randomUnit());
}

bool ParticleCurve::constantFloat(float& value) const
{
    uint64_t first;
    std::memcpy(&first, &samples[0], sizeof first);
    // The samples' bits against the first's, ten at a time.
    static_assert(kSamples % 10 == 0);
    for (size_t block = 0; block < size_t(kSamples); block += 10) {
        uint64_t differ = 0;
        for (size_t i = block; i < block + 10; ++i) {
            uint64_t bits;
            std::memcpy(&bits, &samples[i], sizeof bits);
            differ |= bits ^ first;
        }
        if (differ != 0)
            return false;
    }
    const double c = samples[0];
    // (1 - f)·c + f·c keeps the sign of a zero c for every f in [0, 1].
    if (c == 0.0) {
        value = float(c);
        return true;
    }
    const double magnitude = std::fabs(c);
    if (!(magnitude > 1e-30 && magnitude < 1e30))
        return false;
    // The interpolation is within 3·2^-53·|c| of c: its float is c's unless a midpoint
    // between c's float and a neighbour lies within that of c.
    const float narrowed = float(c);
    const double margin = magnitude * 0x1p-49;
    const double below = (double(std::nextafter(narrowed, -HUGE_VALF)) + double(narrowed)) * 0.5;
    const double above = (double(std::nextafter(narrowed, HUGE_VALF)) + double(narrowed)) * 0.5;
    if (std::fabs(c - below) <= margin || std::fabs(c - above) <= margin)
        return false;
    value = narrowed;
    return true;
}

void ParticleCurve::read(StreamReader& in)
{
    for (double& s : samples) {
        const uint64_t bits = in.u64();
        std::memcpy(&s, &bits, sizeof s);
    }
}

void ParticleCurve::write(StreamWriter& out) const
{
    for (double s : samples) {
        uint64_t bits;
        std::memcpy(&bits, &s, sizeof bits);
        out.u64(bits);
    }
}

} // namespace qm

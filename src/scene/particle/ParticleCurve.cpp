#include "scene/particle/ParticleCurve.h"

#include <algorithm>
#include <cstring>

#include "core/math/Random.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

double ParticleCurve::between(const ParticleCurve& a, const ParticleCurve& b, double t, double u)
{
    const double x = a.evaluate(t), y = b.evaluate(t);
    const double lo = std::min(x, y), hi = std::max(x, y);
    return lo + u * (hi - lo);
}

double ParticleCurve::randomBetween(const ParticleCurve& a, const ParticleCurve& b, double t)
{
    return between(a, b, t, randomUnit());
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

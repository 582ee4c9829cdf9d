/*
 * Computes a fade's level by turning elapsed seconds into progress with the stored rate, bending
 * that progress with a power curve and mixing the two end levels.
 */
#include "core/fade/BlenderFade.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"

#include <cmath>

namespace qm {

bool BlenderFade::set(float coefficient, float fromLevel, float toLevel, double seconds)
{
    from = fromLevel;
    to = toLevel;
    rate = seconds == 0.0 ? -1.0 : 1.0 / seconds;
    exponent = 1.0f / coefficient;
    // The levels and the rate are already stored, so a refused coefficient still leaves a usable
    // linear fade.
    if (coefficient < 0.0f || coefficient > 20.0f) {
        exponent = 1.0f;
        return Log::error("Try to set invalid BlenderFade function coefficient support only "
                          "[0..0.2..1..20]. Down to 1.");
    }
    return true;
}

float BlenderFade::levelAt(double elapsed) const
{
    const double g = rate < 0.0 ? 1.0 : elapsed * rate;
    if (g < 0.0) {
        return from;
    }
    if (g > 1.0) {
        return to;
    }
    return curve(g);
}

float BlenderFade::curve(double g) const
{
    // The power is applied to the distance from the midpoint and the sign put back, so both halves
    // mirror each other: exponent 2 turns 0.75 into 0.625.
    if (exponent != 1.0f) {
        const double s = 2.0 * g - 1.0;
        const double shaped = std::pow(std::fabs(s), double(exponent));
        g = ((s < 0.0 ? -shaped : shaped) + 1.0) / 2.0;
    }
    return float((1.0 - g) * from + g * to);
}

void BlenderFade::write(StreamWriter& out) const
{
    writeF64(out, rate);
    out.f32(exponent).f32(from).f32(to);
}

void BlenderFade::read(StreamReader& in)
{
    rate = readF64(in);
    exponent = in.f32();
    from = in.f32();
    to = in.f32();
}

} // namespace qm

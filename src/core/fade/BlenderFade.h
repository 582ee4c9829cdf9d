#pragma once

namespace qm {

class StreamReader;
class StreamWriter;

// One fade of an envelope: a rate, a curve and the levels at its two ends.
struct BlenderFade {
    static constexpr int kStreamSize = 20;

    double rate = 0.0; // 1/seconds, or -1 for an instant fade
    float exponent = 1.0f;
    float from = 0.0f;
    float to = 0.0f;

    // False (and a linear curve) for a coefficient outside [0, 20], after logging.
    bool set(float coefficient, float fromLevel, float toLevel, double seconds);
    // The level at `elapsed` seconds after the fade began, clamped to its ends.
    float levelAt(double elapsed) const;
    // The curve's level at progress g in [0, 1].
    float curve(double g) const;

    void write(StreamWriter& out) const;
    void read(StreamReader& in);
};

} // namespace qm

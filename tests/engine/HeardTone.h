#pragma once

#include <string>

namespace qm::test {

// What the memory sound backend mixed (QM_SOUND_CAPTURE, 16-bit stereo at 44,100 frames a
// second): how many of the last `seconds` before the capture's closing silence (a game over
// stops every sound before the program ends), cut into tenths, carry a tone of `hertz`. A
// tenth counts when the tone's share of its power is at least a tenth and its level is
// audible.
struct ToneCount {
    int heard = 0;
    int tenths = 0; // tenths the capture held
};
ToneCount tenthsWithTone(const std::string& capturePath, double hertz, double seconds);

} // namespace qm::test

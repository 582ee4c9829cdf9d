#pragma once

#include <cstdint>
#include <vector>

namespace qm::tools {

// What qm-ogg writes: a sine tone or silence of a given length, rate and channel count.
struct ToneSpec {
    double seconds = 1.0;
    uint32_t rate = 44100;
    int channels = 1;
    double frequency = 441.0; // 0 gives silence
    double amplitude = 0.5; // of full scale
    float quality = 0.4f; // Vorbis VBR quality, -0.1..1
};

// The sample of channel `channel` at frame `frame` of the tone, -1..1.
float toneSample(const ToneSpec& spec, uint64_t frame, int channel);

// The whole Ogg Vorbis file; empty when the encoder refuses the settings.
std::vector<uint8_t> encodeTone(const ToneSpec& spec);

} // namespace qm::tools

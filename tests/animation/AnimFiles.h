#pragma once

#include "animation/KzAnimData.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm::test {

// An animation of frames frames whose bones each move x by one unit per frame.
inline KzAnimData movingAnimation(uint32_t frames, const std::vector<std::string>& bones, bool loops = false)
{
    KzAnimData data;
    data.frameCount = frames;
    data.flags = loops ? KzAnimData::LOOP : 0;
    for (const std::string& bone : bones) {
        AnimationTrack track;
        track.boneName = bone;
        track.rangeEnd = int32_t(frames) - 1;
        track.channels[AnimationTrack::TX] = {0, 0, int32_t(frames) - 1};
        data.tracks.push_back(track);
    }
    for (uint32_t f = 0; f < frames; ++f)
        data.values.push_back(float(f));
    return data;
}

// An animation that holds every bone at translation x for all its frames.
inline KzAnimData constantAnimation(uint32_t frames, const std::vector<std::string>& bones, float x)
{
    KzAnimData data;
    data.frameCount = frames;
    data.values = {x};
    for (const std::string& bone : bones) {
        AnimationTrack track;
        track.boneName = bone;
        track.rangeEnd = int32_t(frames) - 1;
        track.channels[AnimationTrack::TX] = {0, 0, 0};
        data.tracks.push_back(track);
    }
    return data;
}

inline std::vector<uint8_t> fileBytes(const KzAnimData& data)
{
    MemoryStream out(true);
    data.write(out);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

} // namespace qm::test

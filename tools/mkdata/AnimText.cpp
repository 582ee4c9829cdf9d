/*
 * Reads an animation from lines of words: frames, loop, track, key and event, with # starting a
 * comment. Keys belong to the latest track line. Tracks are first collected and only turned into
 * channels after the last line, because the frame count they need may come anywhere in the text.
 * All channels share one array of values and hold index ranges into it. The first bad line stops
 * the build, and what earlier lines stored in the animation and events remains.
 */
#include "AnimText.h"

#include "NumberWord.h"

#include "animation/KzAnimData.h"

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <vector>

namespace qm::mkdata {
namespace {

// A track's keys as text gives them: one row of 3, 7 or 10 numbers per frame.
struct TrackKeys {
    std::string bone;
    std::vector<std::array<float, 10>> keys;
    size_t width = 3; // the widest key: 3 translation, 7 with rotation, 10 with scale
};

bool isFrame(const std::string& word)
{
    // At most nine digits, so the number stays below 2^31 and fits the casts made later.
    return !word.empty() && word.size() <= 9 &&
        std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string joined(const std::vector<std::string>& words, size_t from)
{
    std::string text;
    for (size_t i = from; i < words.size(); ++i)
        text += (i > from ? " " : "") + words[i];
    return text;
}

std::string at(int line, const std::string& message)
{
    return "line " + std::to_string(line) + ": " + message;
}

bool keyLine(const std::vector<std::string>& words, TrackKeys& track, std::string& problem)
{
    const size_t n = words.size() - 1;
    if (n != 3 && n != 7 && n != 10)
        return problem = "key takes 3, 7 or 10 numbers", false;
    // Numbers not given stay at no rotation (0 0 0 1) and scale 1, so a key of 3 numbers can stand
    // in a track whose other keys have 7 or 10.
    std::array<float, 10> key = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}; // translation, rotation, scale
    for (size_t i = 0; i < n; ++i) {
        const std::optional<float> v = dataNumber(words[i + 1]);
        if (!v)
            return problem = "not a number: " + words[i + 1], false;
        key[i] = *v;
    }
    track.keys.push_back(key);
    track.width = std::max(track.width, n);
    return true;
}

// Channels in memory order (translation, scale, rotation) from the key columns.
void addTrack(const TrackKeys& keys, KzAnimData& animation)
{
    // Pairs each channel with its column in the text, where rotation comes before scale. The
    // values are appended in the order of this table.
    constexpr std::array<std::pair<AnimationTrack::Channel, size_t>, 10> kColumns = {{{AnimationTrack::TX, 0},
        {AnimationTrack::TY, 1}, {AnimationTrack::TZ, 2}, {AnimationTrack::RX, 3}, {AnimationTrack::RY, 4},
        {AnimationTrack::RZ, 5}, {AnimationTrack::RW, 6}, {AnimationTrack::SX, 7}, {AnimationTrack::SY, 8},
        {AnimationTrack::SZ, 9}}};
    AnimationTrack track;
    track.boneName = keys.bone;
    // The last frame, counted from 0: 30 frames end at 29.
    track.rangeEnd = int32_t(animation.frameCount) - 1;
    for (const auto& [channel, column] : kColumns) {
        // Columns beyond the track's widest key get no channel, so a track with translation only
        // adds three.
        if (column >= keys.width || keys.keys.empty())
            continue;
        const int32_t first = int32_t(animation.values.size());
        for (const auto& key : keys.keys)
            animation.values.push_back(key[column]);
        // Both indices are inclusive. With two keys in the first track, TX holds values 0 to 1, TY
        // 2 to 3 and TZ 4 to 5.
        track.channels[channel] = {0, first, int32_t(animation.values.size()) - 1};
    }
    animation.tracks.push_back(track);
}

} // namespace

bool buildAnimation(const std::string& text, KzAnimData& animation, std::string& events, std::string& error)
{
    std::istringstream in(text);
    std::string raw;
    std::vector<TrackKeys> tracks;
    for (int line = 1; std::getline(in, raw); ++line) {
        // Without a # find() gives npos, and substr then keeps the whole line.
        std::istringstream words(raw.substr(0, raw.find('#')));
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        std::string problem;
        // A line that fails its own conditions falls through to "not understood", as do "frames 0"
        // and a key before the first track. A repeated frames line replaces the count. "event 3 7
        // step left" becomes "3..7 step left".
        if (w[0] == "frames" && w.size() == 2 && isFrame(w[1]) && std::stoul(w[1]) >= 1)
            animation.frameCount = uint32_t(std::stoul(w[1]));
        else if (w[0] == "loop" && w.size() == 1)
            animation.flags |= KzAnimData::LOOP;
        else if (w[0] == "track" && w.size() == 2 && w[1].size() <= 127)
            tracks.push_back({w[1], {}, 3});
        else if (w[0] == "key" && !tracks.empty()) {
            if (!keyLine(w, tracks.back(), problem))
                return error = at(line, problem), false;
        } else if (w[0] == "event" && w.size() >= 4 && isFrame(w[1]) && isFrame(w[2]))
            events += w[1] + ".." + w[2] + " " + joined(w, 3) + "\n";
        else
            return error = at(line, "not understood: " + raw), false;
    }
    if (animation.frameCount == 0)
        return error = "no frames given", false;
    // Tracks end up in order of bone name, whatever their order in the text. Two tracks of the
    // same bone are both kept, in no fixed order.
    std::sort(tracks.begin(), tracks.end(), [](const TrackKeys& a, const TrackKeys& b) { return a.bone < b.bone; });
    for (const TrackKeys& keys : tracks)
        addTrack(keys, animation);
    return true;
}

} // namespace qm::mkdata

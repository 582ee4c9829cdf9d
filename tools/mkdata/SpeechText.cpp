/*
 * Holds three commands that each turn a text into one binary file: a lip-sync track, a set of
 * animation rules and a bone weight map. Each parses the text into a data object, writes that into
 * a memory stream and saves the stream. They return 0 on success and 1 on failure, with a message
 * on standard error when the source is at fault. The output file is opened only once the data has
 * been built, so a refused source leaves an existing one as it was.
 */
#include "SpeechText.h"

#include "NumberWord.h"

#include "animation/AnimCtrlRulesData.h"
#include "core/stream/MemoryStream.h"
#include "model/AnimationMapData.h"
#include "model/KzMorphAnimationDataInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qm::mkdata {

namespace {

// A file that can't be opened leaves the stream failed, the write then does nothing, and the
// result is false.
bool save(const std::string& path, MemoryStream& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), data.size());
    return bool(out);
}

// Bit v of the mask stands for the value v: "2,3" gives 4 + 8 = 12, and "*" sets all 32 bits.
bool parseMask(const std::string& field, uint32_t& mask)
{
    if (field == "*") {
        mask = 0xffffffffu;
        return true;
    }
    mask = 0;
    std::stringstream values(field);
    std::string value;
    while (std::getline(values, value, ',')) {
        const int v = std::atoi(value.c_str());
        // The range keeps the shift below within 32 bits. The empty check refuses "2,,3", as atoi
        // would read the gap as 0.
        if (v < 0 || v > 31 || value.empty())
            return false;
        mask |= 1u << v;
    }
    return mask != 0;
}

// What follows an item's count: its speed, and "loop" for an animation that loops (the
// rules' items carry the animation's loop flag; without it the item plays once and holds).
bool itemOptions(std::istringstream& words, AnimationSequenceItem& item)
{
    std::string word;
    bool speedSeen = false;
    while (words >> word) {
        if (word == "loop") {
            item.flags |= AnimationSequenceItem::LOOPS;
            continue;
        }
        const std::optional<double> speed = numberWord<double>(word);
        // Speed and "loop" may come in either order, but a second speed or any other word refuses
        // the item.
        if (speedSeen || !speed)
            return false;
        item.speed = *speed;
        speedSeen = true;
    }
    return true;
}

bool parseRules(const std::string& text, AnimCtrlRulesData& rules, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    // Points into a channel's vector, whose push_back may move the rules; it is therefore set anew
    // after each one. While it is null, an item line is reported as unknown.
    AnimCtrlRule* last = nullptr;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a # find gives npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "name") {
            words >> rules.name;
        } else if (word == "rule") {
            size_t channel = 0;
            std::string fields[5];
            // The channel is used as an index into rules.channels below, so it has to be under
            // kChannels.
            if (!(words >> channel) || channel >= AnimCtrlRulesData::kChannels)
                return error = "bad channel at line " + std::to_string(number), false;
            AnimCtrlRule rule;
            for (size_t i = 0; i < 5; ++i)
                if (!(words >> fields[i]) || !parseMask(fields[i], rule.masks[i]))
                    return error = "bad mask at line " + std::to_string(number), false;
            if (words >> word && word == "background")
                rule.flags = 1;
            rules.channels[channel].push_back(rule);
            last = &rules.channels[channel].back();
        } else if (word == "item" && last) {
            AnimationSequenceItem item;
            uint32_t frames = 0;
            // Set before the options are read, so that a speed in the text replaces it.
            item.speed = 1.0;
            if (!(words >> item.name >> frames >> item.period >> item.count))
                return error = "bad item at line " + std::to_string(number), false;
            if (!itemOptions(words, item))
                return error = "bad item option at line " + std::to_string(number), false;
            // 0.04 seconds a frame, that is 25 frames per second: 50 frames give a length of 2
            // seconds.
            item.length = frames * 0.04;
            // Comes last because the item's length, speed and flags are complete only now.
            if (!item.playable() || !item.bounded())
                return error = "unplayable item at line " + std::to_string(number), false;
            last->items.push_back(item);
        } else {
            return error = "unknown line " + std::to_string(number), false;
        }
    }
    return true;
}

} // namespace

int lipCommand(const std::string& text, const std::string& input, const std::string& output)
{
    KzMorphAnimationDataInstance morph;
    // A track that imports well but has no frames is refused too.
    if (!importMorphTrack(text, morph) || morph.frames.empty()) {
        std::fprintf(stderr, "%s: not a lip-sync track\n", input.c_str());
        return 1;
    }
    MemoryStream file(true);
    return writeMorphData(file, morph) >= 0 && save(output, file) ? 0 : 1;
}

int adbCommand(const std::string& text, const std::string& input, const std::string& output)
{
    AnimCtrlRulesData rules;
    std::string error;
    if (!parseRules(text, rules, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    MemoryStream file(true);
    return rules.write(file) >= 0 && save(output, file) ? 0 : 1;
}

int amapCommand(const std::string& text, const std::string& input, const std::string& output)
{
    AnimationMapData map;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        // The last blank parts name and weight, so a bone name may itself hold blanks: "Bip01 Head
        // 0.5" gives "Bip01 Head" and 0.5.
        const size_t last = line.find_last_of(" \t");
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        BoneWeightRecord record;
        // A line without a blank has no weight; its name is left empty and the check below refuses
        // it.
        record.name = last == std::string::npos ? std::string() : line.substr(0, last);
        // The weight is the word after the last blank, without a CRLF line's CR; the engine
        // refuses one that is not finite or beyond ±1e6.
        std::string word = last == std::string::npos ? std::string() : line.substr(last + 1);
        if (!word.empty() && word.back() == '\r')
            word.pop_back();
        const std::optional<float> weight = dataNumber(word);
        // A name of 127 characters passes, one of 128 does not.
        if (record.name.empty() || record.name.size() > 127 || !weight) {
            std::fprintf(stderr, "%s: bad bone at line %d\n", input.c_str(), number);
            return 1;
        }
        record.weight[4] = *weight;
        map.records.push_back(record);
    }
    // Records with the same name are all kept, in no set order among themselves.
    std::sort(map.records.begin(), map.records.end(),
              [](const BoneWeightRecord& a, const BoneWeightRecord& b) { return a.name < b.name; });
    MemoryStream file(true);
    return map.write(file) >= 0 && save(output, file) ? 0 : 1;
}

} // namespace qm::mkdata

/*
 * Reads and writes rules maps and scores a rule against an animation state. readHeader() fills a
 * new map through read() and hands it to the resource entry only on success, so a failed load
 * leaves the entry's data alone. read() and write() must keep the same field order.
 */
#include "animation/AnimCtrlRulesData.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

// masks, flags and the item count
constexpr uint64_t kRuleHeaderBytes = 5 * 4 + 4 + 4;

bool readRule(StreamReader& in, AnimCtrlRule& rule)
{
    for (uint32_t& mask : rule.masks)
        mask = in.u32();
    rule.flags = in.u32();
    const uint32_t items = in.count(AnimationSequenceItem::kBytes);
    rule.items.resize(items);
    for (AnimationSequenceItem& item : rule.items) {
        item.read(in);
        // Checked only while the reader is still good; one unplayable or unbounded item fails the
        // whole map.
        if (in.ok() && !(item.playable() && item.bounded()))
            in.fail();
    }
    return in.ok();
}

} // namespace

// Each mask bit stands for one value: with state 2, mask 0x4 adds 10 and mask 0x6 adds 1. The
// range test also keeps the shift valid, and a single refusal discards the points gathered so far.
int32_t AnimCtrlRule::score(const std::array<int32_t, 5>& state) const
{
    int32_t total = 0;
    for (size_t i = 0; i < masks.size(); ++i) {
        const int32_t v = state[i];
        if (v < 0 || v > 31 || !(masks[i] & (1u << v)))
            return 0;
        total += masks[i] == (1u << v) ? 10 : 1;
    }
    return total;
}

int32_t AnimCtrlRulesData::readHeader(DataStream& stream, ResourceEntry<AnimCtrlRulesData>& entry)
{
    auto rules = std::make_unique<AnimCtrlRulesData>();
    const int32_t result = rules->read(stream);
    if (result < 0) {
        Log::systemError("Failed read animation rules [%s] data", entry.name());
        return result;
    }
    // The entry's name replaces the one stored in the stream.
    rules->name = entry.name();
    entry.setData(std::move(rules));
    return result;
}

int32_t AnimCtrlRulesData::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const uint8_t length = in.u8();
    std::string stored(length, '\0');
    if (length)
        in.bytes(stored.data(), length);
    // The stored length includes the terminator, so the name is cut at the first zero byte.
    name = stored.substr(0, std::min<size_t>(std::strlen(stored.c_str()), 127));
    for (std::vector<AnimCtrlRule>& rules : channels) {
        const uint32_t count = in.count(kRuleHeaderBytes);
        rules.assign(count, AnimCtrlRule{});
        for (AnimCtrlRule& rule : rules)
            if (!readRule(in, rule))
                break;
    }
    if (in.failed()) {
        // Drops the rules already read, so no half-filled channel remains.
        release();
        return -1;
    }
    return stream.tell() - start;
}

int32_t AnimCtrlRulesData::write(DataStream& stream) const
{
    StreamWriter out(stream);
    // 126 characters and the terminator make at most 127 bytes; "walk" is written with length 5.
    const std::string stored = name.substr(0, 126);
    out.u8(uint8_t(stored.size() + 1)).bytes(stored.c_str(), int32_t(stored.size() + 1));
    for (const std::vector<AnimCtrlRule>& rules : channels) {
        out.u32(uint32_t(rules.size()));
        for (const AnimCtrlRule& rule : rules) {
            for (uint32_t mask : rule.masks)
                out.u32(mask);
            out.u32(rule.flags).u32(uint32_t(rule.items.size()));
            for (const AnimationSequenceItem& item : rule.items)
                item.write(out);
        }
    }
    return out.result();
}

void AnimCtrlRulesData::release()
{
    for (std::vector<AnimCtrlRule>& rules : channels)
        rules.clear();
}

} // namespace qm

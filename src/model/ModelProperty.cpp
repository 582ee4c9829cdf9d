/*
 * Loads and saves a model's property block and resets its rule slots. The block is the magic, the
 * texture set, four light-set names, then counted rules with counted entries, and write puts them
 * out in the order read expects. read does not touch ruleSlots, so slots set for earlier rules
 * stay until resetRuleSlots is called.
 */
#include "model/ModelProperty.h"

#include "core/stream/DataStream.h"
#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {
namespace {

// Smallest stored rule: name byte and entry count; smallest entry: name byte, flags, speed.
constexpr uint64_t kMinRuleBytes = 1 + 4;
constexpr uint64_t kMinEntryBytes = 1 + 4 + 4;

} // namespace

int32_t ModelProperty::read(DataStream& stream)
{
    clearRules();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    if (in.u32() != kMagic || in.failed())
        return -1;
    textureSet = in.u32();
    for (std::string& name : lightRules)
        name = readName8(in);
    rules.resize(in.count(kMinRuleBytes));
    for (AnimationRule& rule : rules) {
        rule.name = readName8(in);
        rule.entries.resize(in.count(kMinEntryBytes));
        for (AnimationRuleEntry& entry : rule.entries) {
            entry.name = readName8(in);
            entry.entryFlags = in.u32();
            entry.speed = in.f32();
        }
        if (in.failed())
            break;
    }
    // Names vary in length, so the size is taken from the stream positions; after a failure the
    // fields read so far stay in the object.
    return in.ok() ? stream.tell() - start : -1;
}

int32_t ModelProperty::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(kMagic).u32(textureSet);
    for (const std::string& name : lightRules)
        writeName8(out, name);
    out.u32(uint32_t(rules.size()));
    for (const AnimationRule& rule : rules) {
        writeName8(out, rule.name);
        out.u32(uint32_t(rule.entries.size()));
        for (const AnimationRuleEntry& entry : rule.entries) {
            writeName8(out, entry.name);
            out.u32(entry.entryFlags).f32(entry.speed);
        }
    }
    return out.result();
}

void ModelProperty::resetRuleSlots()
{
    // With three rules, slot 0 becomes 2 and the other fifteen stay -1.
    ruleSlots.fill(-1);
    if (!rules.empty())
        ruleSlots[0] = int32_t(rules.size()) - 1;
}

} // namespace qm

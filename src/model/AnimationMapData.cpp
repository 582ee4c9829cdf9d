/*
 * Loads, saves and searches a list of per-bone weights. A resource entry receives a map only after
 * its whole stream has been read, and find then looks bones up by name.
 */
#include "model/AnimationMapData.h"

#include "core/log/Log.h"
#include "core/stream/DataValueBound.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>
#include <memory>

namespace qm {

namespace {

// Reading and writing share this width, so changing it changes the stream layout.
constexpr int32_t kNameField = 128;

} // namespace

int32_t AnimationMapData::readHeader(DataStream& stream, ResourceEntry<AnimationMapData>& entry)
{
    auto map = std::make_unique<AnimationMapData>();
    const int32_t result = map->read(stream);
    if (result < 0) {
        Log::error("Failed read animation map [%s] data", entry.name());
        return result;
    }
    entry.setData(std::move(map));
    return result;
}

int32_t AnimationMapData::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const uint32_t count = in.count(BoneWeightRecord::kBytes);
    // Filled apart from records, so a failed read leaves the current map as it was. A bad weight
    // only marks the reader failed; the check after the loop rejects everything.
    std::vector<BoneWeightRecord> read(count);
    for (BoneWeightRecord& r : read) {
        r.name = in.fixedString(kNameField);
        for (float& w : r.weight) {
            w = in.f32();
            if (!dataValueInBounds(w)) // beyond it a bone's blend overflows
                in.fail();
        }
    }
    if (in.failed())
        return -1;
    records = std::move(read);
    return stream.tell() - start;
}

int32_t AnimationMapData::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(uint32_t(records.size()));
    for (const BoneWeightRecord& r : records) {
        out.fixedString(r.name, kNameField);
        for (float w : r.weight)
            out.f32(w);
    }
    return out.result();
}

const BoneWeightRecord* AnimationMapData::find(std::string_view bone) const
{
    // The binary search needs records in ascending name order, and read keeps the stream's order.
    // A missing bone gives null; the returned pointer lasts only until records changes.
    const auto it = std::lower_bound(records.begin(), records.end(), bone,
                                     [](const BoneWeightRecord& r, std::string_view n) { return r.name < n; });
    return it != records.end() && it->name == bone ? &*it : nullptr;
}

} // namespace qm

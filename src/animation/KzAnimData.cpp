/*
 * Loads a skeletal animation from its binary stream, adds the events of a companion text, writes
 * the same layout back and finds a bone's track. The resource step builds a fresh object, reads
 * the numbers and arrays, checks them together, and hands the object over only when everything
 * succeeded. Reader and writer share one fixed array order, so a change to one needs the same
 * change in the other.
 */
#include "animation/KzAnimData.h"

#include "core/log/Log.h"
#include "core/stream/DataValueBound.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "resources/FilePackageDBData.h"

#include <algorithm>

namespace qm {
namespace {

// Each array count replaces what the array held.
template <typename T>
bool readRecords(StreamReader& in, std::vector<T>& out, uint64_t minBytes)
{
    const uint32_t n = in.count(minBytes);
    out.assign(n, T{});
    for (T& record : out)
        record.read(in);
    return in.ok();
}

template <typename T>
void writeRecords(StreamWriter& out, const std::vector<T>& records)
{
    out.u32(uint32_t(records.size()));
    for (const T& record : records)
        record.write(out);
}

bool malformed(const char* name)
{
    return Log::error("Invalid animation file [%s] data format. please re-export this animation", name);
}

} // namespace

int32_t KzAnimData::readHeader(DataStream& stream, ResourceEntry<KzAnimData>& entry)
{
    std::unique_ptr<KzAnimData> data;
    const int32_t result = create(entry.name(), stream, &entry.context().database, data);
    // After a failure data is null, and the entry is given that null instead of a half-read
    // animation.
    entry.setData(std::move(data));
    return result;
}

int32_t KzAnimData::create(const char* name, DataStream& stream, FilePackageDBData* database,
                           std::unique_ptr<KzAnimData>& out)
{
    out.reset();
    auto data = std::make_unique<KzAnimData>();
    int32_t result = kMalformed;
    try {
        result = data->read(stream);
    } catch (...) {
        result = kMalformed;
    }
    // Only the malformed result is reported here; bad flags were already logged by read, and both
    // leave as -1.
    if (result == kMalformed)
        malformed(name);
    if (result < 0)
        return -1;
    // Events are added after read, because read replaces the event array and would drop what the
    // text supplied.
    if (database && !data->readEvents(*database, name))
        return -1;
    out = std::move(data);
    return result;
}

int32_t KzAnimData::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    frameCount = in.u32();
    flags = in.u32();
    // 15 covers the low four bits, so 16 and above are refused. Testing ok first keeps a short
    // stream from being reported as bad flags.
    if (in.ok() && flags > kKnownFlags) {
        Log::error("Animation flags format invalid. Please re-export this animation");
        return -1;
    }
    // A failed stream gives -1; data that could be read but does not fit together gives
    // kMalformed, which create reports.
    if (!readArrays(in))
        return in.failed() ? -1 : kMalformed;
    return stream.tell() - start;
}

bool KzAnimData::readArrays(StreamReader& in)
{
    readRecords(in, tracks, AnimationTrack::kMinBytes);
    const uint32_t valueCount = in.count(4);
    values.assign(valueCount, 0.0f);
    for (float& v : values)
        v = in.f32Unchecked(); // a key that is not finite makes the file malformed
    readRecords(in, items, AnimationSequenceItem::kBytes);
    readRecords(in, events, AnimationEvent::kBytes);
    readRecords(in, particleLinks, ParticleLink::kBytes);
    readRecords(in, secondLinks, ParticleLink::kBytes);
    return in.ok() && wellFormed();
}

// A frame count of 0 has no last frame to play toward; channels must index the pool; a
// key that is not finite or beyond ±1e6 (a position, a turn, a scale) would overflow the
// bone palette.
bool KzAnimData::wellFormed() const
{
    // Empty arrays pass both all_of checks, so a file with one frame and no tracks is accepted.
    return frameCount > 0 &&
           std::all_of(tracks.begin(), tracks.end(),
                       [this](const AnimationTrack& t) { return t.valuesInside(values.size()); }) &&
           std::all_of(values.begin(), values.end(), dataValueInBounds);
}

int32_t KzAnimData::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(frameCount).u32(flags);
    writeRecords(out, tracks);
    out.u32(uint32_t(values.size()));
    for (float v : values)
        out.f32(v);
    writeRecords(out, items);
    writeRecords(out, events);
    writeRecords(out, particleLinks);
    writeRecords(out, secondLinks);
    return out.result();
}

bool KzAnimData::readEvents(FilePackageDBData& database, const char* name)
{
    if (database.findFile(".events", name, "") == 0)
        return true;
    MemoryStream file;
    if (!database.findAndLoad(".events", name, "", file))
        return false;
    const char* text = reinterpret_cast<const char*>(file.data());
    // A null pointer must not reach string_view with a size, so it is parsed as empty text.
    parseAnimationEvents(text ? std::string_view(text, size_t(file.size())) : std::string_view(), events);
    return true;
}

void KzAnimData::release()
{
    tracks.clear();
    values.clear();
    items.clear();
    events.clear();
    particleLinks.clear();
    secondLinks.clear();
}

int32_t KzAnimData::findTrack(std::string_view boneName) const
{
    // Binary search, valid only while tracks keep their byte-wise order: with tracks "a" and "c"
    // and the name "b" it stops at "c", the names differ, and the result is -1.
    const auto place = std::lower_bound(tracks.begin(), tracks.end(), boneName,
        [](const AnimationTrack& t, std::string_view name) { return std::string_view(t.boneName) < name; });
    if (place == tracks.end() || place->boneName != boneName)
        return -1;
    return int32_t(place - tracks.begin());
}

} // namespace qm

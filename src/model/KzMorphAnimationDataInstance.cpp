/*
 * Loads, saves and blends lip-sync tracks. The stream holds two doubles, a frame count and eight
 * floats per frame, and the reader and writer share that order. readHeader is the resource step:
 * it parses through readMorphData, refuses tracks that cannot be played and hands the rest to the
 * entry.
 */
#include "model/KzMorphAnimationDataInstance.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/DataValueBound.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <cmath>
#include <memory>

namespace qm {

namespace {

constexpr uint64_t kFrameBytes = 8 * 4;

} // namespace

int32_t readMorphData(DataStream& stream, KzMorphAnimationDataInstance& out)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    // Everything is read into locals and moved to out only after the last check, so a failed read
    // leaves out untouched.
    const double inverseDuration = readF64(in);
    const double inverseFrameCount = readF64(in);
    const uint32_t count = in.count(kFrameBytes);
    std::vector<MorphFrame> frames(count, MorphFrame{});
    for (MorphFrame& frame : frames)
        for (float& v : frame) {
            v = in.f32();
            if (!dataValueInBounds(v)) // the tool's bound: beyond it a mouth's blend overflows
                in.fail();
        }
    if (in.failed())
        return -1;
    out.inverseDuration = inverseDuration;
    out.inverseFrameCount = inverseFrameCount;
    out.frames = std::move(frames);
    return stream.tell() - start;
}

int32_t writeMorphData(DataStream& stream, const KzMorphAnimationDataInstance& morph)
{
    StreamWriter out(stream);
    writeF64(out, morph.inverseDuration);
    writeF64(out, morph.inverseFrameCount);
    out.u32(uint32_t(morph.frames.size()));
    for (const MorphFrame& frame : morph.frames)
        for (float v : frame)
            out.f32(v);
    return out.result();
}

MorphFrame sampleFrames(const MorphFrame& a, const MorphFrame& b, float w)
{
    MorphFrame out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (1.0f - w) * a[i] + w * b[i];
    return out;
}

int32_t KzMorphAnimationDataInstance::readHeader(DataStream& stream,
                                                 ResourceEntry<KzMorphAnimationDataInstance>& entry)
{
    // Owned here until setData takes it, so each early return frees the track.
    auto morph = std::make_unique<KzMorphAnimationDataInstance>();
    const int32_t result = readMorphData(stream, *morph);
    if (result < 0)
        return result;
    // Playback divides by both: a track without frames or time is no track.
    if (morph->frames.empty() || !(morph->inverseDuration > 0.0) || !std::isfinite(morph->inverseDuration)) {
        // Writing the test as a negated "> 0" refuses NaN as well as zero and negative values;
        // isfinite adds infinity.
        entry.error("morph without frames or duration");
        return -1;
    }
    entry.setData(std::move(morph));
    return result;
}

} // namespace qm

// The blender stack in save games: both poses, the count, then each item field by field.
// The screenshot fade goes as its envelope's in-memory image (96 bytes with zeroed padding)
// and its still-frame name; the item's own envelope in its 81-byte stream form.
#include "camera/CameraBlenderStack.h"

#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "core/stream/MemoryStream.h"

namespace qm {

namespace {

// Smallest number of bytes an item takes, in the order writeItem puts them: alive, screenshot
// fade, reserved word, command, envelope, rotation (16), position (12), aim and four poses of 48.
// A field added to writeItem and readItem must be added here too, because read() checks the count
// and computes its result with this size.
constexpr int32_t kItemSize = 1 + CameraScreenshotFade::kStreamSize + 4 + CameraCommand::kRecordSize +
                              BlenderHeader::kStreamSize + 16 + 12 + 1 + 4 * 48;

// Gives 24 bytes: an 8-byte rate, three 4-byte floats and 4 zero bytes that keep the next double
// on an 8-byte boundary.
void writeFadeImage(StreamWriter& out, const BlenderFade& fade)
{
    writeF64(out, fade.rate);
    out.f32(fade.exponent).f32(fade.from).f32(fade.to).zeros(4);
}

void readFadeImage(StreamReader& in, BlenderFade& fade)
{
    fade.rate = readF64(in);
    fade.exponent = in.f32();
    fade.from = in.f32();
    fade.to = in.f32();
    in.skip(4);
}

void writeScreenshotFade(StreamWriter& out, const CameraScreenshotFade& fade)
{
    const BlenderHeader& e = fade.envelope;
    // The flag and its three padding bytes fill one word, so the image adds up to 8 + 2 * 24 + 3 *
    // 8 + 16 = 96 bytes.
    out.f32(e.value).boolean(e.active).zeros(3);
    writeFadeImage(out, e.fadeIn);
    writeFadeImage(out, e.fadeOut);
    writeF64(out, e.start);
    writeF64(out, e.end);
    writeF64(out, e.elapsed);
    out.f32(e.low).f32(e.high).f32(e.coefficient).zeros(4);
    out.bytes(fade.name, CameraScreenshotFade::kNameSize);
}

void readScreenshotFade(StreamReader& in, CameraScreenshotFade& fade)
{
    BlenderHeader& e = fade.envelope;
    e.value = in.f32();
    e.active = in.boolean();
    in.skip(3);
    readFadeImage(in, e.fadeIn);
    readFadeImage(in, e.fadeOut);
    e.start = readF64(in);
    e.end = readF64(in);
    e.elapsed = readF64(in);
    e.low = in.f32();
    e.high = in.f32();
    e.coefficient = in.f32();
    in.skip(4);
    in.bytes(fade.name, CameraScreenshotFade::kNameSize);
    // The name comes from stored data, so its last byte is forced to zero to keep it a terminated
    // string.
    fade.name[CameraScreenshotFade::kNameSize - 1] = '\0';
}

// The envelope writes itself to the stream: it goes through a scratch stream so that the
// item's fields stay in one writer.
void writeEnvelope(StreamWriter& out, const BlenderHeader& envelope)
{
    MemoryStream scratch;
    // A short or failed envelope would shift the fields after it, so anything but the full size
    // fails the whole write.
    if (envelope.write(scratch) != BlenderHeader::kStreamSize) {
        out.fail();
        return;
    }
    out.bytes(scratch.data(), scratch.size());
}

void readEnvelope(StreamReader& in, BlenderHeader& envelope)
{
    // The envelope reads straight from the underlying stream, past the reader's own error state,
    // so a reader that has already failed must stop here. The reader must also hold no bytes read
    // ahead, or the envelope would start at the wrong place.
    if (in.failed())
        return;
    if (envelope.read(in.stream()) != BlenderHeader::kStreamSize)
        in.fail();
}

void writeItem(StreamWriter& out, const CameraPlaybackItem& item)
{
    out.u8(item.alive);
    writeScreenshotFade(out, item.fade);
    out.u32(item.reserved);
    item.command.write(out);
    writeEnvelope(out, item.envelope);
    writeQuaternion(out, item.rotation);
    writeVector(out, item.position);
    out.u8(item.aim);
    for (const Pose* pose : {&item.targetPose, &item.basePose, &item.centrePose, &item.aimPose})
        writePose(out, *pose);
}

void readItem(StreamReader& in, CameraPlaybackItem& item)
{
    item.alive = in.u8();
    readScreenshotFade(in, item.fade);
    item.reserved = in.u32();
    item.command.read(in);
    readEnvelope(in, item.envelope);
    item.rotation = readQuaternion(in);
    item.position = readVector(in);
    item.aim = in.u8();
    for (Pose* pose : {&item.targetPose, &item.basePose, &item.centrePose, &item.aimPose})
        *pose = readPose(in);
}

} // namespace

int32_t CameraBlenderStack::write(DataStream& stream) const
{
    StreamWriter out(stream);
    writePose(out, startPose_);
    writePose(out, currentPose_);
    out.u32(uint32_t(items_.size()));
    for (const CameraPlaybackItem& item : items_)
        writeItem(out, item);
    return out.result();
}

int32_t CameraBlenderStack::read(DataStream& stream)
{
    // The old items go before anything is read, so a failed read leaves an empty stack and not a
    // mix of old and new items. The two poses are overwritten either way.
    items_.clear();
    StreamReader in(stream);
    startPose_ = readPose(in);
    currentPose_ = readPose(in);
    const uint32_t count = in.count(kItemSize);
    items_.resize(count);
    for (CameraPlaybackItem& item : items_)
        readItem(in, item);
    if (in.failed()) {
        items_.clear();
        return -1;
    }
    // Two poses and the count make 100 bytes, then kItemSize for each item.
    return 2 * 48 + 4 + int32_t(count) * kItemSize;
}

} // namespace qm

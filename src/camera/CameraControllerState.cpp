// The automatic cameras in save games. Names, poses and candidates are not stored: the mode
// change after a load rebuilds them.
#include "camera/CameraControllerSet.h"

#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"

#include <functional>
#include <initializer_list>

namespace qm {

namespace {

// The byte count readTypePart reports for a camera; the total of read rests on it, not on a count
// by the reader.
constexpr int32_t kTypePartSize = 200;

// Runs the items in list order and stops at the first negative result: 4, 200, -1 returns -1 and
// the later items never run. What earlier items have read stays changed.
int32_t sumItems(std::initializer_list<std::function<int32_t()>> items)
{
    int32_t total = 0;
    for (const auto& item : items) {
        const int32_t n = item();
        if (n < 0)
            return n;
        total += n;
    }
    return total;
}

int32_t writeTypePart(DataStream& stream, const KzPose_Camera& camera)
{
    StreamWriter out(stream);
    camera.writeBinaryPart(out);
    return out.result();
}

int32_t readTypePart(DataStream& stream, KzPose_Camera& camera)
{
    StreamReader in(stream);
    camera.readBinaryPart(in);
    // An out-of-range camera fails the whole read, just like a stream error.
    return in.ok() && !camera.outOfRange() ? kTypePartSize : -1;
}

int32_t writeName(DataStream& stream, const std::string& name)
{
    StreamWriter out(stream);
    out.shortLengthString(name, uint16_t(CameraControllerSet::kNameLimit));
    return out.result();
}

int32_t readName(DataStream& stream, std::string& name)
{
    StreamReader in(stream);
    std::string text = in.shortLengthString(uint16_t(CameraControllerSet::kNameLimit));
    if (in.failed())
        return -1;
    // Assigned only after a good read, so a failure leaves the old name in place.
    name = std::move(text);
    // Two bytes of length plus the characters: "hall" counts 6.
    return 2 + int32_t(name.size());
}

} // namespace

// The item order is the save format; read must list the same items in the same order. The look
// target, mask prefixes and zone names are left out.
int32_t CameraControllerSet::write(DataStream& stream) const
{
    return sumItems({
        [&] { return StreamWriter(stream).u32(flags_).result(); },
        [&] { return writeTypePart(stream, active_); },
        [&] { return writeTypePart(stream, activeEnd_); },
        [&] { return writeName(stream, selection_); },
        [&] { return lookSmoother_.write(stream); },
        [&] { return positionSmoother_.write(stream); },
        [&] { return flyerSmoother_.write(stream); },
        [&] {
            StreamWriter out(stream);
            writeVector(out, previousPosition_);
            return out.result();
        },
        [&] { return writeName(stream, nextSelection_); },
        [&] { return StreamWriter(stream).i32(chosenIndex_).f32(chosenDistance_).f32(scale_).i32(kind_).result(); },
        [&] { return writeTypePart(stream, chosen_); },
        [&] { return writeTypePart(stream, chosenEnd_); },
    });
}

int32_t CameraControllerSet::read(DataStream& stream)
{
    // The indices belong to the waypoint list from before the load. Since selection_ is restored,
    // an unchanged group would not refill them; onModeChanged clears it and so forces the rebuild.
    candidates_.clear();
    return sumItems({
        [&] {
            StreamReader in(stream);
            flags_ = in.u32();
            return in.ok() ? 4 : -1;
        },
        [&] { return readTypePart(stream, active_); },
        [&] { return readTypePart(stream, activeEnd_); },
        [&] { return readName(stream, selection_); },
        [&] { return lookSmoother_.read(stream); },
        [&] { return positionSmoother_.read(stream); },
        [&] { return flyerSmoother_.read(stream); },
        [&] {
            StreamReader in(stream);
            previousPosition_ = readVector(in);
            return in.ok() ? 12 : -1;
        },
        [&] { return readName(stream, nextSelection_); },
        [&] {
            StreamReader in(stream);
            chosenIndex_ = in.i32();
            chosenDistance_ = in.f32();
            scale_ = in.f32();
            kind_ = in.i32();
            // Four values of four bytes each; like the other fixed counts here, it has to change
            // together with the fields read above it.
            return in.ok() ? 16 : -1;
        },
        [&] { return readTypePart(stream, chosen_); },
        [&] { return readTypePart(stream, chosenEnd_); },
    });
}

} // namespace qm

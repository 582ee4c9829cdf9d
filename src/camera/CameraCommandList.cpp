/*
 * Saves and loads the list of shots; once the magic has matched, a read that fails leaves the list
 * empty.
 */
#include "camera/CameraCommandList.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

int32_t CameraCommandList::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(kMagic).u32(uint32_t(commands_.size()));
    for (const CameraCommand& command : commands_)
        command.write(out);
    return out.result();
}

int32_t CameraCommandList::read(DataStream& stream)
{
    StreamReader in(stream);
    if (in.u32() != kMagic)
        return -1;
    commands_.clear();
    const uint32_t n = in.count(CameraCommand::kRecordSize);
    if (in.failed())
        return -1;
    commands_.resize(n);
    for (CameraCommand& command : commands_)
        command.read(in);
    if (in.failed()) {
        commands_.clear();
        return -1;
    }
    // The magic and the count take four bytes each, so three shots give 8 + 3 * 720 = 2168.
    return int32_t(8 + n * uint32_t(CameraCommand::kRecordSize));
}

} // namespace qm

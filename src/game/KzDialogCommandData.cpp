/*
 * Stores and loads the payload of a dialog command as a tagged block. The kind written in the
 * header selects the concrete class on reading, and that class then handles its own bytes.
 */
#include "game/KzDialogCommandData.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/KzDialogCommandDataAnimation.h"
#include "game/KzDialogCommandDataCamera.h"
#include "game/KzDialogCommandDataString.h"

namespace qm {

std::unique_ptr<KzDialogCommandData> KzDialogCommandData::create(int32_t kind)
{
    switch (kind) {
    case DIALOG_DATA_CAMERA:
        return std::make_unique<KzDialogCommandDataCamera>();
    case DIALOG_DATA_ANIMATION:
        return std::make_unique<KzDialogCommandDataAnimation>();
    case DIALOG_DATA_STRING:
        return std::make_unique<KzDialogCommandDataString>();
    default:
        Log::error("Invalid dialog command data type");
        return nullptr;
    }
}

int32_t KzDialogCommandData::writeBlock(DataStream& stream, const KzDialogCommandData* data)
{
    StreamWriter out(stream);
    out.u32(kMagic).u32(uint32_t(data ? data->kind() : DIALOG_DATA_NONE));
    if (!out.ok())
        return out.result();
    // A command without payload is the 8-byte header alone.
    if (!data)
        return out.result();
    const int32_t payload = data->write(stream);
    return payload < 0 ? payload : out.result() + payload;
}

int32_t KzDialogCommandData::readBlock(DataStream& stream, std::unique_ptr<KzDialogCommandData>& out)
{
    out.reset();
    StreamReader in(stream);
    const uint32_t magic = in.u32();
    const int32_t kind = in.i32();
    if (in.failed() || magic != kMagic)
        return -1;
    std::unique_ptr<KzDialogCommandData> data = create(kind);
    // DIALOG_DATA_NONE also ends here, since the factory has no case for it. Only the header
    // counts as consumed.
    if (!data)
        return 8;
    const int32_t payload = data->read(stream);
    if (payload < 0)
        return payload;
    // Handed over only after a full read, so a failure leaves out null.
    out = std::move(data);
    // Magic and kind take 4 bytes each; a 20-byte payload gives 28.
    return 8 + payload;
}

} // namespace qm

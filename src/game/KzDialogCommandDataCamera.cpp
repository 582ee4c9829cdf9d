/*
 * Passes text and stream work on to the camera command list and copies it between payloads of the
 * same kind.
 */
#include "game/KzDialogCommandDataCamera.h"

#include "core/log/Log.h"

namespace qm {

bool KzDialogCommandDataCamera::setFromText(std::string_view text)
{
    return list_.compile(text);
}

int32_t KzDialogCommandDataCamera::write(DataStream& stream) const
{
    return list_.write(stream);
}

int32_t KzDialogCommandDataCamera::read(DataStream& stream)
{
    return list_.read(stream);
}

bool KzDialogCommandDataCamera::copyFrom(const KzDialogCommandData& other)
{
    if (other.kind() != DIALOG_DATA_CAMERA) {
        // A payload of another kind empties this one before failing, so the old commands do not
        // survive a failed copy.
        release();
        return Log::error("Can't assign invalid dialog camera dara type");
    }
    // The kind check above is what makes this static_cast valid.
    if (&other != this)
        list_ = static_cast<const KzDialogCommandDataCamera&>(other).list_;
    return true;
}

} // namespace qm

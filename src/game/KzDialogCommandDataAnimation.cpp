/*
 * Forwards the dialog payload interface to an animation sequence, which does the compiling, saving
 * and loading itself; what is added here is a fallback lookup, the kind check on copying and the
 * return of item memory.
 */
#include "game/KzDialogCommandDataAnimation.h"

#include "core/log/Log.h"

namespace qm {

bool KzDialogCommandDataAnimation::setFromText(std::string_view text)
{
    // Used when no lookup was set, so compile gets a callable in both cases; it answers an empty
    // optional for every name.
    static const AnimationLookup unknown = [](const std::string&) { return std::optional<AnimationFacts>(); };
    return sequence_.compile(text, lookup_ ? lookup_ : unknown);
}

int32_t KzDialogCommandDataAnimation::write(DataStream& stream) const
{
    return sequence_.save(stream);
}

int32_t KzDialogCommandDataAnimation::read(DataStream& stream)
{
    return sequence_.load(stream);
}

void KzDialogCommandDataAnimation::release()
{
    sequence_.items.clear();
    // clear() alone keeps the capacity; this asks for the memory back too.
    sequence_.items.shrink_to_fit();
}

bool KzDialogCommandDataAnimation::copyFrom(const KzDialogCommandData& other)
{
    if (other.kind() != DIALOG_DATA_ANIMATION) {
        release();
        return Log::error("Can't assign invalid dialog animation data type");
    }
    if (&other == this)
        return true;
    const AnimationSequence& source = static_cast<const KzDialogCommandDataAnimation&>(other).sequence_;
    sequence_.flags = source.flags;
    sequence_.copyItems(source);
    return true;
}

} // namespace qm

/*
 * Connects animation sequences to the animation database, the text compiler and the stream format.
 * The lookup gives the compiler the frame count and loop flag of a named animation. A stored
 * sequence bypasses the compiler, so loading checks its items itself and takes them over only when
 * all of them pass.
 */
#include "animation/AnimationSequence.h"

#include "animation/AnimationDataManager.h"
#include "animation/SequenceCompiler.h"
#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>

namespace qm {

AnimationLookup animationLookup(AnimationDataManager& animations)
{
    // The lambda holds the manager by reference, so the manager must outlive the lookup.
    return [&animations](const std::string& name) -> std::optional<AnimationFacts> {
        ResourceEntry<KzAnimData>& entry = animations.findOrCreate(name).entry();
        if (entry.has(ResourceEntryBase::UNAVAILABLE))
            return std::nullopt;
        // The header is loaded only on first need; a failed load gives the same answer as an
        // unavailable record.
        if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.loadHeader(nullptr))
            return std::nullopt;
        const KzAnimData* data = entry.data();
        if (!data)
            return std::nullopt;
        return AnimationFacts{data->frameCount, data->loops()};
    };
}

bool AnimationSequence::compile(std::string_view text, const AnimationLookup& lookup)
{
    return SequenceCompiler(text, lookup, *this).run();
}

int32_t AnimationSequence::save(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(flags).u32(uint32_t(items.size()));
    for (const AnimationSequenceItem& item : items)
        item.write(out);
    return out.result();
}

int32_t AnimationSequence::load(DataStream& stream)
{
    items.clear();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const uint32_t loadedFlags = in.u32();
    const uint32_t n = in.count(AnimationSequenceItem::kBytes);
    std::vector<AnimationSequenceItem> loaded(n);
    for (AnimationSequenceItem& item : loaded)
        item.read(in);
    // From here a failure leaves items empty but flags at their former value, since both are
    // assigned only at the end.
    if (in.failed())
        return -1;
    const auto bad =
        std::find_if(loaded.begin(), loaded.end(), [](const AnimationSequenceItem& i) { return !i.playable(); });
    if (bad != loaded.end())
        return Log::error("Invalid animation sequence item [%s]", bad->name.c_str()), -1;
    flags = loadedFlags;
    items = std::move(loaded);
    return stream.tell() - start;
}

} // namespace qm

/*
 * Stores one element of a mesh model and passes device work on to its three levels of detail. The
 * stream holds the magic, name and flags, then the levels, then one value per level if the flags
 * ask for them; read and write keep the same order. Levels flagged empty or bad are skipped by
 * allocate and deallocate. An element should be deallocated before it is released.
 */
#include "model/KzModelElement.h"

#include "core/log/Log.h"
#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>

namespace qm {
namespace {

constexpr std::string_view kHideSuffix = "_hide";

// Only the first bone's name is tested; a level with no bones also counts as not skinned by its
// "root" exception, so it answers true.
bool skinned(const KzMesh& level)
{
    return level.bones.empty() || level.bones.front().name != "root";
}

} // namespace

int32_t KzModelElement::read(DataStream& stream, bool isHeader)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    if (in.u32() != kMagic || in.failed())
        return -1;
    name = readName8(in);
    elementFlags = in.u32();
    if (in.failed())
        return -1;
    for (KzMesh& level : levels) {
        const int32_t result = level.read(stream, isHeader);
        if (result < 0)
            return result;
    }
    // The levels advance the same stream, so these values can only be read once all three are
    // through.
    if (elementFlags & kLevelValues) {
        for (uint32_t& value : levelValues)
            value = in.u32();
    }
    return in.ok() ? stream.tell() - start : -1;
}

void KzModelElement::prepareForWrite()
{
    // Cleared first so that a bit loaded earlier cannot outlive the bones it stood for; one
    // skinned level is then enough to set it.
    elementFlags &= ~kSkinned;
    for (const KzMesh& level : levels) {
        if (skinned(level))
            elementFlags |= kSkinned;
    }
    // "door_hide" is stored as "door" with kHidden set. The bit is never cleared here, so a second
    // write, which no longer finds the suffix, still keeps the element hidden.
    if (name.size() >= kHideSuffix.size() && name.ends_with(kHideSuffix)) {
        elementFlags |= kHidden;
        name.resize(name.size() - kHideSuffix.size());
    }
}

int32_t KzModelElement::write(DataStream& stream, bool isHeader)
{
    // Changes the element's own name and flags, even if the write then fails.
    prepareForWrite();
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.u32(kMagic);
    writeName8(out, name);
    out.u32(elementFlags);
    if (!out.ok())
        return out.result();
    for (KzMesh& level : levels) {
        const int32_t result = level.write(stream, isHeader);
        if (result < 0)
            return result;
    }
    StreamWriter tail(stream);
    if (elementFlags & kLevelValues) {
        for (uint32_t value : levelValues)
            tail.u32(value);
    }
    return tail.ok() ? stream.tell() - start : tail.result();
}

bool KzModelElement::allocate(const MeshDevice& device, const char* modelName)
{
    // A failed level does not stop the loop: the others are still tried, and the result tells that
    // at least one failed.
    bool ok = true;
    for (KzMesh& level : levels) {
        if (level.has(KzMesh::kEmptyOrBad))
            continue;
        if (!level.allocate(device, modelName, name.c_str())) {
            Log::error("Can't allocate element [%s]", name.c_str());
            ok = false;
        }
    }
    return ok;
}

bool KzModelElement::drawableLevelsAllocated() const
{
    return std::all_of(levels.begin(), levels.end(), [](const KzMesh& level) {
        return level.has(KzMesh::kEmptyOrBad) || level.has(KzMesh::kAllocated);
    });
}

bool KzModelElement::deallocate()
{
    for (KzMesh& level : levels) {
        // Stops at the first failure, leaving the later levels as they were.
        if (!level.has(KzMesh::kEmptyOrBad) && !level.deallocate())
            return false;
    }
    return true;
}

void KzModelElement::release()
{
    for (int32_t i = 0; i < kLevels; ++i) {
        KzMesh& level = levels[size_t(i)];
        // A level still on the device is logged and taken off it before its data is released.
        if (level.has(KzMesh::kAllocated)) {
            Log::error(" Model element [%s] lod %i is'nt deallocated. Deallocate element before releasing object",
                       name.c_str(), i);
            level.deallocate();
        }
        level.release();
    }
}

bool KzModelElement::validateTextures() const
{
    bool ok = true;
    for (const KzMesh& level : levels) {
        if (!level.validateTextures()) {
            Log::error("Ca't validate textures for element [%s]", name.c_str());
            ok = false;
        }
    }
    return ok;
}

} // namespace qm

/*
 * Keeps light set names and looked-up set pointers, one per light mode, for the scene default and
 * for each named area or camera. The setters and initialize go through store, which records the
 * name and asks the scene's library for the set. choose then picks an entry for an object's
 * volume. Only names and boxes go into a saved state, so readState ends with reload, which turns
 * the names back into pointers. The entry order matters, since choose takes the first area that
 * matches.
 */
#include "scene/light/SceneLightSets.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/LightSetLibrary.h"
#include "scene/Scene.h"

#include <cstring>
#include <string>

namespace qm {

namespace {

// Names are cut to this length before they are stored and looked up, and the same limit is given
// to the stream reader and writer.
constexpr uint16_t kNameLimit = 127;
constexpr float kFarAway = -100000.0f;

bool validMode(int32_t mode)
{
    return mode >= 0 && mode < 4;
}

// A camera entry is found by name only: no object falls inside its box.
void placeFarAway(IntersectionOBBox& box)
{
    // The box is centred at -100000 on each axis with extents of 1, so volumes near the scene do
    // not meet it.
    Pose pose;
    pose.translation = {kFarAway, kFarAway, kFarAway};
    box.setMatrixAndExtents(pose, {1.0f, 1.0f, 1.0f});
}

void writeChoice(StreamWriter& writer, const SceneLightChoice& choice)
{
    for (const std::string& name : choice.names)
        writer.shortLengthString(name, kNameLimit);
}

void readChoice(StreamReader& reader, SceneLightChoice& choice)
{
    // The names come in mode order, as writeChoice puts them. The pointers are not in the stream,
    // so they are cleared here and stay null until reload looks the names up.
    for (std::string& name : choice.names)
        name = reader.shortLengthString(kNameLimit);
    choice.sets = {};
}

} // namespace

// Only 5 is translated; other values pass through unchanged, even ones out of range. Callers
// therefore run validMode on the result before they index the arrays, and that also covers a bad
// mode coming from the scene.
int32_t SceneLightSets::resolveMode(int32_t mode) const
{
    return mode == kCurrentMode ? owner_.lightMode() : mode;
}

bool SceneLightSets::initialize()
{
    const std::string name = std::string(owner_.name()) + "_default";
    bool found = true;
    // store stands before the && so that it runs for all four modes even after one was not found.
    // With the operands swapped, the first miss would leave the later modes without a name.
    for (int32_t mode = 0; mode < 4; ++mode)
        found = store(defaults_, mode, name.c_str()) && found;
    if (!found) {
        Log::error("--------------------- CRITICAL -----------------");
        Log::error("Required default lightset [%s]", name.c_str());
    }
    return found;
}

// The name is kept even when no set is found or there is no library, so a later reload can still
// find the set. A null name is stored as an empty one. The mode must be within 0..3 already, as it
// is used as an index unchecked.
bool SceneLightSets::store(SceneLightChoice& choice, int32_t mode, const char* name)
{
    choice.names[size_t(mode)] = std::string(name ? name : "").substr(0, kNameLimit);
    LightSetLibrary* library = owner_.lightSetLibrary();
    choice.sets[size_t(mode)] = library ? library->request(choice.names[size_t(mode)].c_str()) : nullptr;
    owner_.markLightSetsChanged();
    return choice.sets[size_t(mode)] != nullptr;
}

bool SceneLightSets::setDefault(const char* name, int32_t mode)
{
    mode = resolveMode(mode);
    if (!validMode(mode))
        return Log::error("Can't set default lightset [%s]: mode out of bounds", name);
    return store(defaults_, mode, name);
}

// Finds the entry by name or appends a new one. A new entry has no name and no box pose yet, so
// the caller must fill in both. The entries are held by pointer, so the reference stays good when
// the vector grows.
SceneLightArea& SceneLightSets::entry(const char* name)
{
    for (auto& area : areas_)
        if (area->name == name)
            return *area;
    areas_.push_back(std::make_unique<SceneLightArea>());
    return *areas_.back();
}

bool SceneLightSets::setCamera(int32_t mode, const char* name, const char* camera)
{
    SceneLightArea& area = entry(camera);
    // Marked here as well as in store, because the entry's name and box change even when the mode
    // is refused below.
    owner_.markLightSetsChanged();
    area.name = std::string(camera).substr(0, kNameLimit);
    placeFarAway(area.box);
    mode = resolveMode(mode);
    if (!validMode(mode))
        return Log::error("Can't set lightset [%s] on camera [%s]: mode out of bounds", name, camera);
    return store(area.choice, mode, name);
}

bool SceneLightSets::setArea(int32_t mode, const char* name, const char* waypoint, const Pose& pose,
                             const Vector3& extents)
{
    SceneLightArea& area = entry(waypoint);
    owner_.markLightSetsChanged();
    area.name = std::string(waypoint).substr(0, kNameLimit);
    // An existing entry gets the new box for all its modes; only the set of the given mode is
    // replaced by store below.
    area.box.setMatrixAndExtents(pose, extents);
    mode = resolveMode(mode);
    if (!validMode(mode))
        return Log::error("Can't set lightset [%s] on trigger [%s]: mode out of bounds", name, waypoint);
    return store(area.choice, mode, name);
}

LightSet* SceneLightSets::take(const SceneLightArea& area, int32_t mode) const
{
    mode = resolveMode(mode);
    if (!validMode(mode)) {
        Log::error("Can't get lightset from trigger [%s]: mode out of bounds", area.name.c_str());
        return nullptr;
    }
    // May be null when this mode was never given a set or its set was not found; the default is
    // not used in its place.
    return area.choice.sets[size_t(mode)];
}

LightSet* SceneLightSets::defaultSet(int32_t mode) const
{
    mode = resolveMode(mode);
    if (!validMode(mode)) {
        Log::error("Can't get default lightset: mode out of bounds");
        return nullptr;
    }
    return defaults_.sets[size_t(mode)];
}

LightSet* SceneLightSets::choose(const Intersection& volume, int32_t mode) const
{
    // The screen is matched by name before the boxes are tested, because a camera entry's box is
    // too far away to be met. A shown screen without an entry goes on to the box test.
    if (const char* screen = owner_.shownScreen())
        for (const auto& area : areas_)
            if (area->name == screen)
                return take(*area, mode);
    // Where areas overlap, the one added first wins, as new entries go to the back.
    for (const auto& area : areas_)
        if (area->box.intersects(volume))
            return take(*area, mode);
    return defaultSet(mode);
}

void SceneLightSets::refreshAreaVolumes()
{
    for (auto& area : areas_) {
        Pose pose;
        Vector3 extents;
        // An entry whose name is not found as a waypoint of this kind keeps its box, which is how
        // camera entries stay far away.
        if (owner_.findWaypointOfKind(1, area->name.c_str(), pose, extents))
            area->box.setMatrixAndExtents(pose, extents);
    }
    owner_.markLightSetsChanged();
}

bool SceneLightSets::reload()
{
    LightSetLibrary* library = owner_.lightSetLibrary();
    bool all = true;
    auto lookUp = [&](SceneLightChoice& choice) {
        // A mode never given a name has nothing to look up.
        for (size_t mode = 0; mode < 4; ++mode) {
            const std::string& name = choice.names[mode];
            // The conditional covers the whole && test, so a missing library or an empty name
            // gives null. Only a missing set for a name that is not empty turns the result false,
            // and the loop still goes on to the other modes.
            choice.sets[mode] = library && !name.empty() ? library->request(name.c_str(), true) : nullptr;
            all = all && (name.empty() || choice.sets[mode] != nullptr);
        }
    };
    lookUp(defaults_);
    for (auto& area : areas_)
        lookUp(area->choice);
    return all;
}

// The default names stay while their pointers are cleared, so a later reload can look the defaults
// up again. The areas are dropped with their names.
void SceneLightSets::release()
{
    areas_.clear();
    defaults_.sets = {};
}

// The order is the four default names, the area count, then for each area its four set names, its
// own name and its box. readState depends on this order.
int32_t SceneLightSets::writeState(DataStream& stream) const
{
    StreamWriter writer(stream);
    writeChoice(writer, defaults_);
    writer.u32(uint32_t(areas_.size()));
    int32_t total = writer.result();
    for (const auto& area : areas_) {
        // Stops before the first area when the header failed. With no areas the negative total is
        // returned after the loop.
        if (total < 0)
            return total;
        // A new writer for each area makes its result cover this area alone, so that it can be
        // added to the box's size, which the box reports itself.
        StreamWriter part(stream);
        writeChoice(part, area->choice);
        part.shortLengthString(area->name, kNameLimit);
        if (!part.ok())
            return part.result();
        const int32_t box = area->box.write(stream);
        if (box < 0)
            return box;
        total += part.result() + box;
    }
    return total;
}

// Returns the bytes read, or -1. The old areas are dropped first, so a failed read does not bring
// them back.
int32_t SceneLightSets::readState(DataStream& stream)
{
    release();
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    readChoice(reader, defaults_);
    // Each entry takes at least its five length words and a box.
    const uint32_t count = reader.count(10 + IntersectionOBBox::kStreamSize);
    // The count is used only after this test, so a short or broken header does not start the loop.
    if (!reader.ok())
        return -1;
    for (uint32_t i = 0; i < count; ++i) {
        auto area = std::make_unique<SceneLightArea>();
        StreamReader part(stream);
        readChoice(part, area->choice);
        area->name = part.shortLengthString(kNameLimit);
        if (!part.ok() || area->box.read(stream) < 0)
            return -1;
        areas_.push_back(std::move(area));
    }
    // A named set that the library cannot supply fails the whole read, even though the stream
    // itself was read to its end.
    if (!reload()) {
        Log::error("Fail to restore lightset links for light areas");
        return -1;
    }
    return stream.tell() - start;
}

} // namespace qm

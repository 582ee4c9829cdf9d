/*
 * Keeps the sorted list of shadow casters with their per-light records, and the unsorted list of
 * receivers. Each update first brings every caster's records in line with the lights that reach it
 * and steps their fades, then deals the atlas tiles out afresh, nearest caster first. Fading
 * clears a record's tile, so tiles must be assigned after it. Updates run only between
 * textureCreated and textureReleased. Saved state holds the lists and records but no tiles or
 * textures.
 */
#include "scene/shadow/SceneShadows.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "objects/GameObject.h"
#include "objects/ObjectHandle.h"
#include "scene/shadow/ShadowWorld.h"

#include <algorithm>

namespace qm {

namespace {

const char* objectName(uint32_t handle)
{
    const GameObject* object = resolveObjectHandle(handle);
    return object ? object->displayName() : "null";
}

// Binary search for the first item whose key is not below the given one. It may be the end or a
// larger key, so callers compare the key before using the item, and insert at this place to keep
// the list sorted.
template <typename T, typename Key>
auto lowerBound(std::vector<T>& list, uint32_t key, Key keyOf)
{
    return std::lower_bound(list.begin(), list.end(), key,
                            [&](const T& item, uint32_t k) { return keyOf(item) < k; });
}

uint32_t casterKey(const SceneShadows::Caster& c)
{
    return c.handle;
}

uint32_t lightKey(const ShadowCasterRecord& r)
{
    return r.light;
}

} // namespace

SceneShadows::Caster* SceneShadows::caster(uint32_t model)
{
    auto at = lowerBound(casters_, model, casterKey);
    return at != casters_.end() && at->handle == model ? &*at : nullptr;
}

// The pointer goes into casters_, so adding or removing a caster can leave it dangling.
const SceneShadows::Caster* SceneShadows::findCaster(uint32_t model) const
{
    return const_cast<SceneShadows*>(this)->caster(model);
}

bool SceneShadows::addCaster(uint32_t model)
{
    auto at = lowerBound(casters_, model, casterKey);
    if (at != casters_.end() && at->handle == model)
        return Log::systemError("Shadow: Can't add shadow caster object [%s] to scene [%s]: Already registered",
                                objectName(model), sceneName_.c_str());
    casters_.insert(at, Caster{model, {}});
    return true;
}

bool SceneShadows::removeCaster(uint32_t model)
{
    auto at = lowerBound(casters_, model, casterKey);
    if (at == casters_.end() || at->handle != model)
        return false;
    casters_.erase(at);
    return true;
}

bool SceneShadows::addReceiver(uint32_t model)
{
    if (std::find(receivers_.begin(), receivers_.end(), model) != receivers_.end())
        return Log::systemError("Shadow: Can't add shadow receiver object [%s] to scene [%s]: Already registered",
                                objectName(model), sceneName_.c_str());
    receivers_.push_back(model);
    return true;
}

// Fills the gap with the last receiver instead of shifting the rest, so the order of receivers_ is
// not kept.
bool SceneShadows::removeReceiver(uint32_t model)
{
    auto at = std::find(receivers_.begin(), receivers_.end(), model);
    if (at == receivers_.end())
        return false;
    *at = receivers_.back();
    receivers_.pop_back();
    return true;
}

// Marks every record stale, clears the mark for lights that still reach the caster, and adds
// records for new lights. Records left stale fade out before they are removed.
void SceneShadows::updateCaster(Caster& entry, float speed, double delta, ShadowWorld& world)
{
    for (ShadowCasterRecord& r : entry.records)
        r.flags |= ShadowCasterRecord::kStale;
    // A caster that takes no part loses its shadows at once, without a fade.
    if (!world.casterTakesPart(entry.handle)) {
        entry.records.clear();
        return;
    }
    std::vector<uint32_t> lights;
    world.casterLights(entry.handle, lights);
    for (uint32_t light : lights) {
        // The search is repeated for each light because an insert invalidates iterators. A light
        // listed twice finds the record made the first time.
        auto at = lowerBound(entry.records, light, lightKey);
        if (at != entry.records.end() && at->light == light) {
            at->flags &= ~ShadowCasterRecord::kStale;
            continue;
        }
        ShadowCasterRecord record;
        record.caster = entry.handle;
        record.light = light;
        entry.records.insert(at, record);
    }
    for (ShadowCasterRecord& r : entry.records)
        r.updateFade(speed, delta);
    // updateFade takes the stale bit off a record that is still fading out, so those left with it
    // have finished and can go.
    std::erase_if(entry.records, [](const ShadowCasterRecord& r) { return (r.flags & ShadowCasterRecord::kStale) != 0; });
}

// Tiles are not kept from one update to the next. A caster without a distance gets none, and a
// record for which take gives null stays without a tile.
void SceneShadows::assignTiles(ShadowWorld& world)
{
    atlas_.freeAll();
    struct Near {
        Caster* caster;
        float distance;
    };
    std::vector<Near> order;
    for (Caster& c : casters_) {
        float d = 0.0f;
        if (!c.handle || !world.casterDistance(c.handle, d))
            continue;
        // Before the casters of equal distance that came before it.
        auto at = std::find_if(order.begin(), order.end(), [&](const Near& n) { return n.distance >= d; });
        // Keeps order ascending by distance: casters A, B and C at 5, 3 and 5 end up as B, C, A.
        order.insert(at, Near{&c, d});
    }
    for (const Near& n : order)
        for (ShadowCasterRecord& r : n.caster->records)
            if (const ShadowTile* tile = atlas_.take())
                r.takeTile(*tile);
}

void SceneShadows::update(double delta, ShadowWorld& world)
{
    if (!textureCreated_)
        return;
    for (Caster& c : casters_)
        if (c.handle)
            updateCaster(c, 1.0f, delta, world);
    assignTiles(world);
}

void SceneShadows::textureCreated(int32_t width, int32_t height, int32_t textureWidth, int32_t minItem)
{
    textureCreated_ = true;
    atlas_.build(width, height, textureWidth, minItem);
}

void SceneShadows::textureReleased()
{
    // Only handles that hold a texture are released, so the call may be repeated or come before
    // any texture was made.
    for (TextureHandle* t : {&texture_, &blur_[0], &blur_[1]})
        if (t->handler())
            t->release(true);
    textureCreated_ = false;
    atlas_.clear();
    for (Caster& c : casters_)
        for (ShadowCasterRecord& r : c.records)
            r.clearTile();
}

// A record that is fading out still counts, since its active bit stays until the fade has reached
// 0.
bool SceneShadows::hasActiveRecord() const
{
    for (const Caster& c : casters_)
        for (const ShadowCasterRecord& r : c.records)
            if (r.flags & ShadowCasterRecord::kActive)
                return true;
    return false;
}

// Layout: caster count, then for each caster its handle, record count and records, then receiver
// count and receiver handles. readState depends on this order.
int32_t SceneShadows::writeState(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(uint32_t(casters_.size()));
    for (const Caster& c : casters_) {
        out.u32(c.handle).u32(uint32_t(c.records.size()));
        for (const ShadowCasterRecord& r : c.records)
            r.write(out);
    }
    out.u32(uint32_t(receivers_.size()));
    for (uint32_t receiver : receivers_)
        out.u32(receiver);
    return out.result();
}

// Gives the number of bytes read, or -1. The release leaves the registry without a texture, so
// updates do nothing until textureCreated is called again.
int32_t SceneShadows::readState(DataStream& stream)
{
    release();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    // A caster takes at least 8 bytes: its handle and its record count.
    const uint32_t casterCount = in.count(8);
    for (uint32_t i = 0; i < casterCount && in.ok(); ++i) {
        Caster entry;
        entry.handle = in.u32();
        const uint32_t records = in.count(ShadowCasterRecord::kStateSize);
        for (uint32_t k = 0; k < records && in.ok(); ++k) {
            ShadowCasterRecord r;
            r.read(in);
            // Lists we wrote are sorted and without repeats.
            if (!entry.records.empty() && entry.records.back().light >= r.light)
                in.fail();
            entry.records.push_back(r);
        }
        // Handles must rise strictly, as the binary searches rely on it. A caster that fails here
        // or in its records is not added.
        if (!casters_.empty() && casters_.back().handle >= entry.handle)
            in.fail();
        if (in.ok())
            casters_.push_back(std::move(entry));
    }
    const uint32_t receiverCount = in.count(4);
    for (uint32_t i = 0; i < receiverCount && in.ok(); ++i) {
        const uint32_t receiver = in.u32();
        // Keeps the rule of addReceiver that a model is registered once.
        if (std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end())
            in.fail();
        else
            receivers_.push_back(receiver);
    }
    return in.ok() ? stream.tell() - start : -1;
}

void SceneShadows::release()
{
    textureReleased();
    atlas_.clear();
    casters_.clear();
    receivers_.clear();
}

} // namespace qm

// The surfaces a physics scene turned into SDK materials.
#include "core/log/Log.h"
#include "core/stream/RecordNames.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "physics/SurfaceDataManager.h"
#include "platform/physics/Scene.h"

#include <algorithm>

namespace qm {

namespace {

// Ordering used by the binary search in surfaceIndex: plain character order of the stored name.
// surfaces_ has to stay sorted by the same rule, or lookups miss entries that exist.
bool surfaceBefore(const PhysicsSurface& surface, std::string_view name)
{
    return std::string_view(surface.name) < name;
}

} // namespace

// Gives the material index for a surface name, creating the material on first use and answering
// from the sorted list afterwards. A refused surface is stored too, with index 0, so the next call
// with that name returns 0 without another attempt.
uint16_t PhysicsScene::surfaceIndex(const char* name)
{
    const std::string key = recordName(name ? name : "");
    // Finds the first entry not less than the key, which is either the match or the place to
    // insert. With "ice" and "wood" stored, "metal" stops at "wood" and goes in before it, keeping
    // the order.
    auto place = std::lower_bound(surfaces_.begin(), surfaces_.end(), std::string_view(key), surfaceBefore);
    if (place != surfaces_.end() && place->name == key)
        return place->materialIndex;
    PhysicsSurface surface = createSurface(key.c_str());
    const uint16_t index = surface.materialIndex;
    // place is still valid here because createSurface does not touch surfaces_.
    surfaces_.insert(place, std::move(surface));
    return index;
}

// Builds the entry without storing it. Each refusal returns early with a null record and index 0,
// and that null record later tells releaseSurface there is no material to give back.
PhysicsSurface PhysicsScene::createSurface(const char* name)
{
    PhysicsSurface surface;
    surface.name = recordName(name);
    if (isSimulating()) {
        Log::error("PANIC: Try to create  physics surface until physics scene simulation in progress");
        return surface;
    }
    if (!nxScene_) {
        Log::error("Can't create physics surface: create physics scene first");
        return surface;
    }
    surface.record = system_ ? system_->surfaces().get(surface.name.c_str()) : nullptr;
    if (!surface.record) {
        Log::error("Can't create physics surface [%s]: surface ignored", surface.name.c_str());
        return surface;
    }
    surface.materialIndex = nxScene_->createMaterial(surface.record->materialDesc());
    return surface;
}

void PhysicsScene::releaseSurface(const PhysicsSurface& surface)
{
    // A refused surface still carries index 0, which may be another surface's material, so the
    // record decides and not the index.
    if (!surface.record)
        return;
    if (isSimulating()) {
        Log::error("PANIC: Try to release physics surface until physics scene simulation in progress");
        return;
    }
    if (!nxScene_) {
        Log::error("Can't release physics surface [%s]: physics scene NOT exist", surface.name.c_str());
        return;
    }
    if (!nxScene_->hasMaterial(surface.materialIndex) || !nxScene_->releaseMaterial(surface.materialIndex))
        Log::error("Can't find physics surface [%s] in Ageia physics engine", surface.name.c_str());
}

void PhysicsScene::releaseSurfaces()
{
    for (const PhysicsSurface& surface : surfaces_)
        releaseSurface(surface);
    surfaces_.clear();
}

// Drops the record pointers but keeps names and material indices. loadState calls this once
// releaseSdk has cleared the database, and refreshSurfaceRecords later finds the records again by
// name.
void PhysicsScene::forgetSurfaceRecords()
{
    for (PhysicsSurface& surface : surfaces_)
        surface.record = nullptr;
}

void PhysicsScene::refreshSurfaceRecords()
{
    for (PhysicsSurface& surface : surfaces_)
        surface.record = system_ && !surface.name.empty() ? system_->surfaces().get(surface.name.c_str()) : nullptr;
}

} // namespace qm

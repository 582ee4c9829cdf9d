// The physics snapshot of save games: every SDK object, saved as one image and handed back
// to the physics objects on load.
#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "objects/ObjectRepository.h"
#include "physics/MyUserNotify.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "physics/SurfaceDataManager.h"
#include "platform/physics/Snapshot.h"

#include <vector>

namespace qm {

namespace {

const std::string kCollectionId = "savefile";

} // namespace

int32_t PhysicsSystem::saveState(DataStream& stream)
{
    std::vector<uint8_t> image;
    if (sdk_) {
        phys::SnapshotCollection collection = phys::extractSnapshot(*sdk_, kCollectionId);
        // A body thrown to infinity would make the whole save unloadable: it stays out alone.
        for (const std::string& name : phys::dropUnsoundActors(collection))
            Log::error("Physics actor [%s] not saved: its pose or velocity is not finite", name.c_str());
        image = phys::saveSnapshot(collection);
    }
    StreamWriter out(stream);
    out.u32(uint32_t(image.size()));
    if (!image.empty())
        out.bytes(image.data(), int32_t(image.size()));
    return out.result();
}

// The image is read and checked before the running SDK is released, so a broken one leaves
// the physics as it was.
int32_t PhysicsSystem::loadState(DataStream& stream)
{
    StreamReader in(stream);
    const uint32_t length = in.count(1);
    if (in.failed())
        return -1;
    std::vector<uint8_t> bytes(length);
    if (length > 0 && !in.bytes(bytes.data(), int32_t(length)))
        return -1;
    phys::SnapshotCollection collection;
    if (length > 0 && (!phys::loadSnapshot(bytes, collection) || !phys::snapshotBuildable(collection)))
        return Log::error("Failed load physics collection from RAM file"), -1;
    for (const std::string& name : phys::dropUnsoundActors(collection))
        Log::error("Physics actor [%s] not restored: its pose or velocity is not finite", name.c_str());
    releaseSdk();
    forEachScene([](PhysicsScene& scene) { scene.forgetSurfaceRecords(); });
    if (!surfaces_->initialize())
        return Log::error("Fail reset physics SDK data"), -1;
    // A save made without an SDK holds no physics state: nothing to restore.
    if (length == 0)
        return 4;
    phys::Sdk* sdk = getSdk();
    if (!sdk)
        return -1;
    MyUserNotify notify(clocks_);
    if (!phys::instantiateSnapshot(collection, *sdk, notify))
        return Log::error("Fail to instantiate physics stream collection"), -1;
    // The surfaces database was cleared: scenes look their records up again.
    forEachScene([](PhysicsScene& scene) { scene.refreshSurfaceRecords(); });
    return int32_t(length) + 4;
}

void PhysicsSystem::forEachScene(const std::function<void(PhysicsScene&)>& visit)
{
    ObjectRepository& objects = ObjectRepository::current();
    for (int32_t id = 1; id <= objects.slotCount(); ++id) {
        GameObject* object = objects.find(id);
        if (object && object->kind() == GO_PHYSICS_SCENE && static_cast<PhysicsScene*>(object)->system() == this)
            visit(*static_cast<PhysicsScene*>(object));
    }
}

} // namespace qm

/*
 * Supplies the per-model bone weights that decide which skeleton bones track and how strongly.
 * initBoneTracking chooses the model's map or the default one, loads its header on demand, looks
 * up the bone and fills the tracking record from the matching kTrackedBones row. Entries come from
 * findOrCreate, so later bones of the same model find the map already loaded.
 */
#include "model/AnimationTrackerMapManager.h"

#include "core/log/Log.h"
#include "model/AnimationSkeleton.h"
#include "resources/FilePackageDBData.h"

namespace qm {

AnimationTrackerMapManager::AnimationTrackerMapManager(FilePackageDBData& database, ResourceContext& context)
    : KzResourceManager(resourceKind(RK_ANIM_MAP), context), DataManager(database)
{
}

int32_t AnimationTrackerMapManager::loadResource(DataStream& stream, const char* name, int32_t)
{
    return findOrCreate(name ? name : "").entry().loadHeader(&stream) ? 0 : -1;
}

bool AnimationTrackerMapManager::compile(const char* sourcePath, const char*, const char*, int32_t, int32_t)
{
    Log::error("Animation map compiler not work in game mode");
    return Log::error("Can't compile animation map file [%s]", sourcePath ? sourcePath : "");
}

// Records already held count as present, so the database is asked only for names not found among
// them.
bool AnimationTrackerMapManager::hasFile(const std::string& name)
{
    for (size_t i = 0; i < count(); ++i)
        if (name == record(i).name())
            return true;
    return database().findFile(".amap", name, "") != 0;
}

bool AnimationTrackerMapManager::initBoneTracking(BoneTrackerRecord& out, int32_t row, const std::string& bone,
                                                  const std::string& model)
{
    if (row < 0 || row >= int32_t(std::size(kTrackedBones)))
        return false;
    const std::string name = hasFile(model) ? model : std::string("default");
    ResourceEntry<AnimationMapData>& entry = findOrCreate(name).entry();
    // An entry marked unavailable is not loaded again.
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) || !entry.data())
        return Log::error("Expected character tracker data for model [%s]", name.c_str());
    const BoneWeightRecord* weights = entry.data()->find(bone);
    if (!weights)
        return false;
    const TrackedBone& t = kTrackedBones[row];
    // A map weight of 0.5 gives 0.1 for "bip01 spine1" (scale 0.2) and 0.5 for "eyel". Zero leaves
    // the bone untracked, and out is written only on success.
    const float weight = weights->weight[4] * t.weightScale;
    if (weight == 0.0f)
        return false;
    out = trackerRecordOf(t, weight);
    return true;
}

} // namespace qm

#pragma once

#include "model/AnimationMapData.h"
#include "resources/manager/DataManager.h"
#include "resources/manager/KzResourceManager.h"

namespace qm {

struct BoneTrackerRecord;

// The bone maps (".amap") that give each model's bones their tracking weights, loaded by
// name on first use; a model without its own map shares "default".
class AnimationTrackerMapManager final : public KzResourceManager<AnimationMapData, 17, 17>, public DataManager {
public:
    AnimationTrackerMapManager(FilePackageDBData& database, ResourceContext& context);

    const char* sourceExtension() override { return ".xls"; }
    const char* dataExtension() override { return ".amap"; }
    int32_t sourceFolder() override { return 38 - kSourceFolderBase; }
    const char* description() override { return "Game animation bones map DB"; }
    int32_t loadResource(DataStream& stream, const char* name, int32_t flag) override;
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override { return true; }
    void release() override { releaseAll(); }

    // Fills the tracking record of a bone of the tracked-bone table's row from the model's
    // map; false when the bone is not tracked.
    bool initBoneTracking(BoneTrackerRecord& record, int32_t row, const std::string& bone, const std::string& model);

private:
    bool hasFile(const std::string& name);
};

} // namespace qm

#pragma once

#include "model/KzMorphAnimationDataInstance.h"
#include "resources/manager/DataManager.h"
#include "resources/manager/KzResourceManager.h"

namespace qm {

// The lip-sync tracks (".lip"), found or created by name when a model speaks. The ".trk"
// source is parsed by compile, which cannot write its result in the game.
class MorphDataManager final : public KzResourceManager<KzMorphAnimationDataInstance, 17, 17>, public DataManager {
public:
    MorphDataManager(FilePackageDBData& database, ResourceContext& context);

    const char* sourceExtension() override { return ".trk"; }
    const char* dataExtension() override { return ".lip"; }
    int32_t sourceFolder() override { return 27; }
    const char* description() override { return "Leap synchronization DB"; }
    int32_t integerAttribute() override { return 1; }
    int32_t loadResource(DataStream& stream, const char* name, int32_t flag) override;
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override { return true; }
    void release() override { releaseAll(); }
};

} // namespace qm

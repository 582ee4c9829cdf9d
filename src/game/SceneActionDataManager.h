#pragma once

#include "game/KzSceneActionData.h"
#include "resources/manager/DataManager.h"
#include "resources/manager/KzResourceManager.h"
#include "resources/manager/ResourceKinds.h"

namespace qm {

// The screen-action resources (".as"), one per scene, read when a scene first needs its
// screens. The ".txt" source is parsed by compile, which cannot write its result in the game.
class SceneActionDataManager final : public KzResourceManager<KzSceneActionData, 17, 17>, public DataManager {
public:
    SceneActionDataManager(FilePackageDBData& database, ResourceContext& context);

    const char* sourceExtension() override { return ".txt"; }
    const char* dataExtension() override { return ".as"; }
    int32_t sourceFolder() override;
    const char* description() override { return "Screen actions data"; }
    // Not supported: -1.
    int32_t loadResource(DataStream& stream, const char* name, int32_t flag) override;
    // The named resource's compiled form; -1 when it cannot be loaded.
    int32_t exportResource(DataStream& stream, const char* name) override;
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override { return true; }
    void release() override { releaseAll(); }

    // The source read and compiled in memory; always false: the destination is never opened.
    static bool importText(const char* sourcePath, const char* destinationPath, const char* name);
};

} // namespace qm

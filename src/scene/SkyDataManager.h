#pragma once

#include "resources/manager/DataManager.h"
#include "resources/manager/KzResourceManager.h"
#include "scene/sky/KzSkyDataInstance.h"

namespace qm {

// The sky settings database: ".sky" records loaded by name on demand, shared by the
// scenes that use them. Its source text can be parsed but never compiled in the game.
class SkyDataManager final : public KzResourceManager<KzSkyDataInstance, 17, 17>, public DataManager {
public:
    SkyDataManager(FilePackageDBData& database, ResourceContext& context);

    const char* sourceExtension() override { return ".txt"; }
    const char* dataExtension() override { return ".sky"; }
    int32_t sourceFolder() override;
    const char* description() override { return "Sky colors DB"; }
    int32_t loadResource(DataStream& stream, const char* name, int32_t flag) override;
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override { return true; }
    void release() override { releaseAll(); }
};

} // namespace qm

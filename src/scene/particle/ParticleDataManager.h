#pragma once

#include "resources/manager/DataManager.h"
#include "resources/manager/KzResourceManager.h"
#include "scene/particle/KzParticleData.h"

namespace qm {

// The particle effects database: ".effect" records loaded by name on demand and shared
// by every particle object that shows them. The game only reads compiled effects.
class ParticleDataManager final : public KzResourceManager<KzParticleData, 17, 17>, public DataManager {
public:
    ParticleDataManager(FilePackageDBData& database, ResourceContext& context);

    const char* sourceExtension() override { return ".xls"; }
    const char* dataExtension() override { return ".xls-effect"; }
    int32_t sourceFolder() override;
    const char* description() override { return "Particles Database"; }
    int32_t loadResource(DataStream& stream, const char* name, int32_t flag) override;
    // Writes a placeholder text file in place of an effect.
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override { return true; }
    void release() override { releaseAll(); }
};

} // namespace qm

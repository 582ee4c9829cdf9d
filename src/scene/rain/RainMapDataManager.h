#pragma once

#include "render/EnvironmentPart.h"
#include "resources/manager/DataManager.h"
#include "resources/manager/KzResourceManager.h"
#include "scene/rain/KzRainMapData.h"

namespace qm {

// The rain-map database: ".rain" setups and ".raindata" grids by scene name, loaded and
// allocated on demand. Its source cannot be compiled in the game.
class RainMapDataManager final : public KzResourceManager<KzRainMapData, 17, 17>, public DataManager {
public:
    RainMapDataManager(FilePackageDBData& database, ResourceContext& context);

    const char* sourceExtension() override { return ".xls"; }
    const char* dataExtension() override { return ".rain"; }
    int32_t sourceFolder() override;
    const char* description() override { return "Rain map database"; }
    int32_t loadResource(DataStream& stream, const char* name, int32_t flag) override;
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override { return true; }
    void release() override { releaseAll(); }

    // Every referenced rain map not allocated yet; false (not ready) when any failed.
    bool allocateAll() { return allocateReferenced(); }
};

// The render environment's hold on the rain maps: a device reset drops their buffers, and
// they are made again (on the device the maps' own source names) with the sky dome's.
class RainMapsEnvironmentPart final : public EnvironmentPart {
public:
    explicit RainMapsEnvironmentPart(RainMapDataManager& maps) : maps_(maps) {}
    bool allocate(const GpuBufferTarget&) override { return maps_.allocateAll(); }
    void resetDevice() override { maps_.deallocateAll(); }

private:
    RainMapDataManager& maps_;
};

} // namespace qm

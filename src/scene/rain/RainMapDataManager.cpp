#include "scene/rain/RainMapDataManager.h"

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"

namespace qm {

RainMapDataManager::RainMapDataManager(FilePackageDBData& database, ResourceContext& context)
    : KzResourceManager(resourceKind(RK_RAIN_MAP), context), DataManager(database)
{
}

int32_t RainMapDataManager::sourceFolder()
{
    return dataManagerDescriptor(DM_RAIN_MAP).sourceFolderEntry - kSourceFolderBase;
}

int32_t RainMapDataManager::loadResource(DataStream& stream, const char* name, int32_t)
{
    return findOrCreate(name ? name : "").entry().loadHeader(&stream) ? 0 : -1;
}

bool RainMapDataManager::compile(const char*, const char* destinationPath, const char* name, int32_t, int32_t)
{
    const char* rainName = name ? name : "";
    KzRainMapData rain(rainName);
    MemoryStream data;
    if (rain.write(data, true) < 0)
        return Log::error("Can't save Rain %s data to RAM file", rainName);
    // The game cannot write compiled data: refused before the output is opened, so no file
    // is created or truncated.
    (void)destinationPath;
    return Log::error("Stream save not possible in release exe");
}

} // namespace qm

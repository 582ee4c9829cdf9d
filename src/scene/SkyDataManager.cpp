/*
 * Connects sky settings records to the resource manager. Loading finds or creates the entry for a
 * name and lets it read its header from the stream. Compiling parses a text source into a
 * temporary sky and writes that to memory, which brings out errors in the source, but it ends in
 * an error without producing a file.
 */
#include "scene/SkyDataManager.h"

#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "scene/sky/SkySource.h"

namespace qm {

SkyDataManager::SkyDataManager(FilePackageDBData& database, ResourceContext& context)
    : KzResourceManager(resourceKind(RK_SKY), context), DataManager(database)
{
}

int32_t SkyDataManager::sourceFolder()
{
    return dataManagerDescriptor(DM_SKY).sourceFolderEntry - kSourceFolderBase;
}

int32_t SkyDataManager::loadResource(DataStream& stream, const char* name, int32_t)
{
    // The entry's success becomes 0 and its failure -1, so callers get no byte count here.
    return findOrCreate(name ? name : "").entry().loadHeader(&stream) ? 0 : -1;
}

bool SkyDataManager::compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t,
                             int32_t)
{
    const char* skyName = name ? name : "";
    const FilePath source(sourcePath ? sourcePath : "");
    if (!fileExists(source.toString()))
        return Log::error("Sky: Can't open source file [%s]", sourcePath ? sourcePath : "");
    KzSkyDataInstance sky;
    std::string error;
    if (!parseSkySource(readFileText(source), skyName, sky, error))
        return Log::error("Sky [%s]: [%s] %s", skyName, sourcePath, error.c_str());
    MemoryStream data;
    // A trial write to memory, so a sky that cannot be written gets its own message before the
    // general refusal.
    if (sky.write(data) < 0)
        return Log::error("Can't write sky %s data to RAM package", skyName);
    // The game cannot write compiled data: refused before the output is opened, so no
    // file is created or truncated.
    (void)destinationPath;
    return Log::error("Stream save not possible in release exe");
}

} // namespace qm

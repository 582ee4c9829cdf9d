/*
 * Serves morph tracks as named resources: loadResource reads the header of a record from a stream,
 * while compile checks that a source file can be parsed and serialised. No path through compile
 * reports success.
 */
#include "model/MorphDataManager.h"

#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"

namespace qm {

MorphDataManager::MorphDataManager(FilePackageDBData& database, ResourceContext& context)
    : KzResourceManager(resourceKind(RK_MORPH), context), DataManager(database)
{
}

// Returns 0 when the header loads and -1 when it does not.
int32_t MorphDataManager::loadResource(DataStream& stream, const char* name, int32_t)
{
    return findOrCreate(name ? name : "").entry().loadHeader(&stream) ? 0 : -1;
}

bool MorphDataManager::compile(const char* sourcePath, const char* destinationPath, const char*, int32_t, int32_t)
{
    const char* source = sourcePath ? sourcePath : "";
    const char* destination = destinationPath ? destinationPath : "";
    if (!fileExists(source))
        return Log::error("Morph: Can't open file [%s]", source);
    KzMorphAnimationDataInstance morph;
    if (!importMorphTrack(readFileText(FilePath(source)), morph))
        return Log::error("Fail to import morph data from file [%s]", source);
    // Serialising to memory lets a track that cannot be written be reported with its own message
    // before the general refusal; the bytes are dropped on return.
    MemoryStream data(true);
    if (writeMorphData(data, morph) < 0)
        return Log::error("Can't save Morph %s data to RAM file", source);
    // The game cannot write compiled data: refused before the output is opened.
    Log::error("Stream save not possible in release exe");
    return Log::error("Fail to save imported morph data to file [%s]", destination);
}

} // namespace qm

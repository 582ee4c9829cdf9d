/*
 * Finds or creates an effect's record by name and loads its header from a stream, so that users of
 * one name share one record. Compiling reads no source and only writes a fixed text to the
 * destination.
 */
#include "scene/particle/ParticleDataManager.h"

#include <cstring>

#include "core/log/Log.h"
#include "core/stream/WinFileStream.h"
#include "resources/manager/ResourceKinds.h"

namespace qm {

ParticleDataManager::ParticleDataManager(FilePackageDBData& database, ResourceContext& context)
    : KzResourceManager(resourceKind(RK_PARTICLE), context), DataManager(database)
{
}

int32_t ParticleDataManager::sourceFolder()
{
    return dataManagerDescriptor(DM_PARTICLE).sourceFolderEntry - kSourceFolderBase;
}

int32_t ParticleDataManager::loadResource(DataStream& stream, const char* name, int32_t)
{
    // A null name is looked up as an empty one; the bool from loadHeader becomes 0 or -1.
    return findOrCreate(name ? name : "").entry().loadHeader(&stream) ? 0 : -1;
}

bool ParticleDataManager::compile(const char*, const char* destinationPath, const char*, int32_t, int32_t)
{
    const char* path = destinationPath ? destinationPath : "";
    auto file = WinFileStream::openForWriting(path);
    if (!file)
        return Log::error("Particle: Can't open file [%s]", path);
    static const char kPlaceholder[] = "Particle Data: This is dummy particle file. do not touch this file\n";
    // The terminating zero is not written, and a short write counts as failure.
    const int32_t length = int32_t(std::strlen(kPlaceholder));
    if (file->write(kPlaceholder, length) != length)
        return Log::error("Particle: Can't open file [%s]", path);
    return true;
}

} // namespace qm

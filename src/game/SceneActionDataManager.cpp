/*
 * Gives the resource system access to screen-action data, in two directions that do not meet.
 * Export finds or creates the named entry, loads it on demand and writes its compiled form to the
 * caller's stream. Import parses a text source into a temporary object and serialises it to
 * memory, without touching the managed entries.
 */
#include "game/SceneActionDataManager.h"

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "game/ScreenActionText.h"

#include <fstream>
#include <iterator>

namespace qm {

SceneActionDataManager::SceneActionDataManager(FilePackageDBData& database, ResourceContext& context)
    : KzResourceManager(resourceKind(RK_SCENE_ACTION), context), DataManager(database)
{
}

int32_t SceneActionDataManager::sourceFolder()
{
    // The descriptor's folder entry is turned into an offset from the first source folder entry.
    return dataManagerDescriptor(DM_SCENE_ACTION).sourceFolderEntry - kSourceFolderBase;
}

int32_t SceneActionDataManager::loadResource(DataStream&, const char*, int32_t)
{
    return -1;
}

int32_t SceneActionDataManager::exportResource(DataStream& stream, const char* name)
{
    const char* key = name ? name : "";
    ResourceEntry<KzSceneActionData>& entry = findOrCreate(key).entry();
    // An entry already marked unavailable is not tried again. The loaded flag is tested afresh
    // below because it, not the call, tells whether the load worked.
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    if (!entry.has(ResourceEntryBase::HEADER_LOADED)) {
        Log::error("Can't export to file screen actions resource [%s]", key);
        return -1;
    }
    return entry.data()->write(stream);
}

bool SceneActionDataManager::compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t,
                                     int32_t)
{
    return importText(sourcePath, destinationPath, name);
}

bool SceneActionDataManager::importText(const char* sourcePath, const char* destinationPath, const char* name)
{
    const char* source = sourcePath ? sourcePath : "";
    std::ifstream file(source, std::ios::binary);
    if (!file)
        return Log::error("Can't open actions source file [%s]", source);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    MemoryStream input;
    input.write(text.data(), int32_t(text.size()));
    // Writing left the position at the end of the text, and the parser has to start at its
    // beginning.
    input.setPosition(0);
    KzSceneActionData data;
    if (!readScreenActionText(input, source, data))
        return Log::error("Can't import actions data [%s]", source);
    MemoryStream binary;
    // Parsing and serialising both run before the refusal below, so a faulty source is still
    // reported with its own message.
    if (data.write(binary) < 0)
        return Log::error("Can't save actions [%s] data to RAM file", name ? name : "");
    // The game cannot write compiled data: refused before the destination is opened.
    Log::error("Stream save not possible in release exe");
    return Log::error("Failed while write actions to file [%s]", destinationPath ? destinationPath : "");
}

} // namespace qm

/*
 * Turns packaged quest records into the interpreter's current quest. loadResource fills one record
 * per resource name; createContext later searches those records by quest name, first loading any
 * header not yet tried, and appends copies to the caller's state. Changes to that state therefore
 * never reach the records.
 */
#include "game/QuestDataManager.h"

#include "core/log/Log.h"
#include "core/text/FixedText.h"

namespace qm {

QuestDataManager::QuestDataManager(FilePackageDBData& database, ResourceContext& context)
    : KzResourceManager(resourceKind(RK_QUEST), context), DataManager(database)
{
}

int32_t QuestDataManager::sourceFolder()
{
    return dataManagerDescriptor(DM_QUEST).sourceFolderEntry - kSourceFolderBase;
}

int32_t QuestDataManager::loadResource(DataStream& stream, const char* name, int32_t)
{
    return findOrCreate(name ? name : "").entry().loadHeader(&stream) ? 0 : -1;
}

bool QuestDataManager::compile(const char* sourcePath, const char*, const char*, int32_t, int32_t)
{
    return Log::resourceError("Fail to compile quest data from file [%s]", sourcePath ? sourcePath : "");
}

bool QuestDataManager::createContext(const char* name, QuestState& state)
{
    // A copy, since name may point into state.name, which is rewritten below while later records
    // are still being compared.
    const std::string wanted = name ? name : "";
    state.clear();
    bool found = false;
    for (size_t i = 0; i < count(); ++i) {
        ResourceEntry<KzQuestData>& entry = record(i).entry();
        if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.has(ResourceEntryBase::UNAVAILABLE))
            entry.loadHeader(nullptr);
        const KzQuestData* data = entry.data();
        if (!data)
            continue;
        for (const QuestRecord& quest : data->quests) {
            if (quest.name != wanted)
                continue;
            state.name = fixedText(wanted, kQuestNameSize);
            // Appended, not assigned: if two records hold the quest with 2 and 3 functions, the
            // state ends with 5, and callEvent takes the first of equal name.
            state.functions.insert(state.functions.end(), quest.functions.begin(), quest.functions.end());
            state.objects.insert(state.objects.end(), quest.objects.begin(), quest.objects.end());
            found = true;
        }
    }
    if (!found)
        return Log::questError("Can't create quest context with name [%s]: NOT found", wanted.c_str());
    return true;
}

} // namespace qm

/*
 * Finds dialogs and their labels by name and reads dialog data on first use. A full name is split
 * into dialog and label, the dialog's record is fetched, its data is loaded when needed, and the
 * label is searched in that data. The file queries go straight to the package database and load no
 * dialog.
 */
#include "game/DialogDataManager.h"

#include "core/log/Log.h"
#include "resources/FilePackageDBData.h"

namespace qm {

DialogDataManager::DialogDataManager(FilePackageDBData& database, ResourceContext& context)
    : KzResourceManager(resourceKind(RK_DIALOG), context), DataManager(database)
{
}

int32_t DialogDataManager::sourceFolder()
{
    return dataManagerDescriptor(DM_DIALOG).sourceFolderEntry - kSourceFolderBase;
}

bool DialogDataManager::compile(const char* sourcePath, const char*, const char*, int32_t, int32_t)
{
    Log::error("dialog compilation NOT possible in game");
    return Log::error("Fail to compile dialog data from file [%s]", sourcePath ? sourcePath : "");
}

KzDialogData* DialogDataManager::loadedData(Record& record)
{
    ResourceEntry<KzDialogData>& entry = record.entry();
    // The second flag keeps a dialog that could not be read from being tried again on every
    // lookup.
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    return entry.data();
}

const DialogLabel* DialogDataManager::findLabel(const char* fullName)
{
    std::string dialogName, label;
    // A name that cannot be split stops here, before any record is requested.
    if (!splitDialogLabelName(fullName, dialogName, label))
        return nullptr;
    return findLabelInRecord(findOrCreate(dialogName), label);
}

const DialogLabel* DialogDataManager::findLabelInRecord(Record& record, std::string_view label)
{
    // A string_view need not end in a zero, which the %s in the messages below requires.
    const std::string labelName(label);
    const KzDialogData* data = loadedData(record);
    if (!data) {
        Log::error("Can't find dialog [%s]. Full request name is [%s.%s]", record.name(), record.name(),
            labelName.c_str());
        return nullptr;
    }
    const DialogLabel* found = data->findLabel(labelName);
    if (!found)
        Log::error("Can't find dialog label [%s] in dialog [%s]", labelName.c_str(), record.name());
    return found;
}

uint32_t DialogDataManager::fileCount()
{
    return database().countFiles(dataExtension(), packageMask());
}

const char* DialogDataManager::fileName(uint32_t index)
{
    // Id 0 stands for no such file and becomes null.
    const uint32_t id = database().nthFile(dataExtension(), int32_t(index), packageMask());
    return id ? database().entryName(id) : nullptr;
}

} // namespace qm

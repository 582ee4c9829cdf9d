#pragma once

#include "game/KzDialogData.h"
#include "resources/manager/DataManager.h"
#include "resources/manager/KzResourceManager.h"

#include <string_view>

namespace qm {

// The dialog database, owned by the engine: one record per dialog name, its ".dlg" file
// read from the packages on first use. Dialogs are never compiled in the game.
class DialogDataManager final : public KzResourceManager<KzDialogData, 17, 17>, public DataManager {
public:
    DialogDataManager(FilePackageDBData& database, ResourceContext& context);

    const char* sourceExtension() override { return ".xls"; }
    const char* dataExtension() override { return ".dlg"; }
    int32_t sourceFolder() override;
    const char* description() override { return "Game dialogs data"; }
    const char* packageMask() override { return ""; }
    const char* textAttribute() override { return "@"; }
    // Dialogs load one by one, by name.
    int32_t loadResource(DataStream&, const char*, int32_t) override { return -1; }
    int32_t exportResource(DataStream&, const char*) override { return 0; }
    int32_t readSingleFile(DataStream&, const char*, int32_t) override { return 0; }
    int32_t writeSingleFile(DataStream&, const char*) override { return 0; }
    // Logs that dialogs cannot be compiled in the game; false.
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override { return true; }
    void release() override { releaseAll(); }

    // The label of a full name "dialog.label" (lower-cased, split at the first dot);
    // null with the lookup's message.
    const DialogLabel* findLabel(const char* fullName);
    // The label of the record's dialog, loading the record when needed; null with
    // "Can't find dialog ..." or "Can't find dialog label ...".
    const DialogLabel* findLabelInRecord(Record& record, std::string_view label);
    // The record's data, loaded when it is neither loaded nor flagged missing; null when
    // the dialog cannot be read.
    KzDialogData* loadedData(Record& record);
    // The data of a dialog by its name; null when it cannot be read.
    KzDialogData* dialogData(std::string_view dialogName) { return loadedData(findOrCreate(dialogName)); }

    // The ".dlg" files of the packages.
    uint32_t fileCount();
    // The name of file i (from 0); null when it has no entry.
    const char* fileName(uint32_t index);
};

} // namespace qm

#pragma once

#include "game/KzQuestData.h"
#include "resources/manager/DataManager.h"
#include "resources/manager/KzResourceManager.h"

namespace qm {

// The quest database, owned by the engine: every packaged ".quest" file is read at
// initialisation into a record of its own name and kept for the whole run.
class QuestDataManager final : public KzResourceManager<KzQuestData, 17, 17>, public DataManager {
public:
    QuestDataManager(FilePackageDBData& database, ResourceContext& context);

    const char* sourceExtension() override { return ".xls"; }
    const char* dataExtension() override { return ".quest"; }
    int32_t sourceFolder() override;
    const char* description() override { return "Game quests data"; }
    int32_t loadResource(DataStream& stream, const char* name, int32_t flag) override;
    // Quest sources cannot be compiled in the game.
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override { return loadFromPackages(0); }
    void release() override { releaseAll(); }

    // Fills the state with copies of every quest of that name, in record order; false
    // (and the state's name kept) when no record holds one.
    bool createContext(const char* name, QuestState& state);
};

} // namespace qm

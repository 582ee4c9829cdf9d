/*
 * Gives the quest logic its data, its script host and callbacks into the engine. The callbacks
 * read the debug flags and the current scene on each call, so later changes are seen without
 * attaching again.
 */
#include "engine/EngineQuests.h"

#include "engine/DebugSwitches.h"
#include "engine/EngineCore.h"
#include "game/QuestBinding.h"
#include "game/QuestDataManager.h"
#include "game/QuestLogic.h"
#include "model/Model.h"
#include "scene/Scene.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"

namespace qm {

void attachQuests(EngineCore& engine)
{
    // The quest logic and the script host must exist by now, and both they and the engine must
    // outlive these callbacks, which hold references.
    QuestLogic& quests = *engine.questLogic;
    quests.attach(engine.questData.get(), engine.scriptHost.get());
    quests.setQuestLogSwitch([&engine] { return (engine.debugFlags & DEBUG_QUEST_LOG) != 0; });
    quests.setZoneLookup([&engine](const std::string& name) -> std::vector<ActionZone>* {
        Scene* scene = engine.currentScene();
        auto* model = scene ? dynamic_cast<Model*>(scene->findModel(name.c_str())) : nullptr;
        return model ? &model->actions().zones : nullptr;
    });
    engine.scriptHost->registrations().set(ScriptRegistrations::kQuest,
                                           [&quests](lua_State* L) { registerQuestScript(L, quests); });
}

} // namespace qm

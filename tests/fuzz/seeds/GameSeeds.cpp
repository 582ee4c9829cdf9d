// Seeds of the save file and the session block: a small save made by the format's writers.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "game/SaveFile.h"
#include "game/SaveGame.h"
#include "game/KzQuestData.h"
#include "game/QuestLogic.h"
#include "game/TriggerStatic.h"
#include "game/WaypointDataInstance.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/waypoint/KzPose_Camera.h"
#include "scene/waypoint/KzPose_Instance.h"

namespace qm::fuzz {

namespace {

// A point, a trigger box and a camera, sorted by name; and a trigger's saved state.
void writeWaypointSeeds(Seeds& seeds)
{
    WaypointDataInstance data;
    auto point = KzPose::create(KzPose::TYPE_POINT);
    point->name = "door";
    point->pose.translation = {1, 0, 2};
    // Made by its concrete type instead of through KzPose::create, so that size can be set without
    // a cast.
    auto trigger = std::make_unique<KzPose_Trigger>();
    trigger->name = "gate";
    trigger->size = {2, 1, 2};
    auto camera = KzPose::create(KzPose::TYPE_CAMERA);
    camera->name = "cam1";
    // The inserts come in the order door, gate, cam1. By name cam1 belongs first, so the last
    // insert has to go in front of the other two instead of at the end.
    data.insertSorted(std::move(point));
    data.insertSorted(std::move(trigger));
    data.insertSorted(std::move(camera));
    MemoryStream file;
    if (data.write(file) < 0)
        seeds.fail("waypoint data");
    seeds.put("waypoint_data", "three", bytesOf(file));

    ObjectRepository repository;
    // The scene and the trigger live in the inner block so that both are destroyed while the
    // repository is still current. The repository is a local, so the pointer has to be cleared
    // before the function returns.
    ObjectRepository::setCurrent(&repository);
    {
        Scene scene("room");
        std::unique_ptr<TriggerStatic> gate(TriggerStatic::createForLoading(scene, "room.gate"));
        MemoryStream state;
        if (gate->writeState(state) < 0)
            seeds.fail("trigger state");
        seeds.put("trigger_state", "load", bytesOf(state));
    }
    ObjectRepository::setCurrent(nullptr);
}

// A quest with an event and an object entry; the interpreter's state with a stack, a backup
// and values.
void writeQuestSeeds(Seeds& seeds)
{
    KzQuestData data;
    QuestRecord quest{"q1", {}, {}};
    // The middle argument is empty while the third is set, so the gap has to survive writing for c
    // to stay in third place.
    quest.functions.push_back(QuestFunction{"start", {QuestCall{"open", {"a", "", "c"}}}});
    QuestObject door;
    door.names = {"door1", "door2"};
    QuestCase locked{"locked", {QuestRuleLine{{QuestCall{"isLocked", {"x", "", ""}}}}}, {QuestCall{"say", {}}}};
    // look has no cases and use has one, so the file holds both an empty and a filled list.
    door.actions = {QuestAction{"look", {}}, QuestAction{"use", {locked}}};
    quest.objects.push_back(door);
    data.quests.push_back(quest);
    MemoryStream file;
    if (data.write(file) < 0)
        seeds.fail("quest data");
    seeds.put("quest_data", "door", bytesOf(file));

    QuestLogic logic;
    logic.flags = QuestLogic::kDebug;
    logic.stack.pending = 1;
    logic.stack.calls.push_back(QuestCallRecord{2, QuestCall{"say", {"hi", "", ""}}, "door1", "use"});
    logic.stack.calls.push_back(QuestCallRecord{0, QuestCall{"open", {}}, "", "start"});
    logic.stack.backups.push_back(QuestBackup{"later", {QuestCallRecord{1, QuestCall{"wait", {}}, "", "start"}}});
    // The reference leads into logic, so the mode and action set through it are part of what
    // writeState saves.
    QuestValue& value = logic.findValue(logic.findValues("q1"), "door1");
    value.mode = "open";
    value.action = 2;
    MemoryStream state;
    if (logic.writeState(state) < 0)
        seeds.fail("quest state");
    seeds.put("quest_state", "stack", bytesOf(state));
}

} // namespace

void writeGameSeeds(Seeds& seeds)
{
    SaveGame session;
    session.onProgress = "progress";
    session.onFinishProgress = "done";
    MemoryStream block;
    if (session.writeState(block) < 0)
        seeds.fail("session block");
    seeds.put("session_block", "handlers", bytesOf(block));

    MemoryStream state;
    // The writer puts its 32-bit value into state itself, so the session block written next lands
    // right behind those four bytes.
    StreamWriter(state).u32(0x20);
    state.write(block.data(), block.size());
    SaveHeader header;
    // The size has to be set first, because the loop takes its bound from pixelByteCount and
    // writes into pixels(). The cast keeps the low eight bits, so the pattern starts over every
    // 256 bytes: byte 255 is 255 and byte 256 is 0.
    header.screenshot.setSize(false, 180, 240);
    for (int32_t i = 0; i < header.screenshot.pixelByteCount(); ++i)
        header.screenshot.pixels()[i] = uint8_t(i);
    header.headerValue = 1.5;
    MemoryStream file;
    // The parts go into one stream in the order header, block, trailer. The chain stops at the
    // first writer that fails, so no later part is written behind a broken one. The trailer is
    // made from the same header object as the start of the file.
    if (writeSaveHeader(file, header) < 0 || writeSaveBlock(file, state) < 0 || writeSaveTrailer(file, header) < 0)
        seeds.fail("save file");
    seeds.put("save_file", "small", bytesOf(file));
    writeWaypointSeeds(seeds);
    writeQuestSeeds(seeds);
}

} // namespace qm::fuzz

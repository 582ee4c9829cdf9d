// The engine state inside save games: the parts of every subsystem, in order.
#include "engine/EngineCore.h"

#include "engine/EngineLoadCreators.h"
#include "script/PackageDataSource.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/time/TimeManager.h"
#include "game/QuestLogic.h"
#include "game/SaveGame.h"
#include "input/InputManager.h"
#include "audio/SoundSystem.h"
#include "objects/ObjectRepository.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "model/ModelDataManager.h"
#include "render/RenderCore.h"
#include "scene/Scene.h"
#include "script/ScriptHost.h"
#include "script/ScriptVariableDatabases.h"
#include "script/TimerCoreAPI.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace qm {
namespace {

using Part = std::function<int32_t()>;

// Runs the parts in order and adds up their bytes; the first negative result ends it.
int32_t runParts(std::initializer_list<Part> parts, int32_t& total)
{
    for (const Part& part : parts) {
        const int32_t result = part();
        if (result < 0)
            return result;
        total += result;
    }
    return total;
}

int32_t writeU32(DataStream& stream, uint32_t value)
{
    StreamWriter writer(stream);
    writer.u32(value);
    return writer.result();
}

int32_t readU32(DataStream& stream, uint32_t& value)
{
    StreamReader reader(stream);
    value = reader.u32();
    return reader.ok() ? 4 : -1;
}

int32_t writePhysicsImage(DataStream& stream, PhysicsSystem& physics)
{
    MemoryStream image;
    if (const int32_t saved = physics.saveState(image); saved < 0)
        return saved;
    StreamWriter writer(stream);
    writer.u32(uint32_t(image.size())).bytes(image.data(), image.size());
    return writer.result();
}

// The byte count is checked against what the stream holds before anything is allocated.
int32_t readPhysicsImage(DataStream& stream, MemoryStream& image)
{
    StreamReader reader(stream);
    const uint32_t size = reader.count(1);
    std::vector<uint8_t> bytes(size);
    if (!reader.ok() || (size > 0 && !reader.bytes(bytes.data(), int32_t(size))))
        return -1;
    if (size > 0 && image.write(bytes.data(), int32_t(size)) != int32_t(size))
        return -1;
    image.setPosition(0);
    return int32_t(size) + 4;
}

// The snapshot comes back after the objects it links to; a save without one (an empty
// part) holds no physics state.
int32_t loadPhysicsImage(PhysicsSystem& physics, MemoryStream& image)
{
    if (image.size() == 0) {
        physics.releaseSdk();
        return 0;
    }
    return physics.loadState(image) < 0 ? -1 : 0;
}

} // namespace

int32_t EngineCore::writeState(DataStream& stream)
{
    int32_t total = 0;
    return runParts(
        {
            [&] { return writeU32(stream, engineFlags); },
            [&] { return session->writeState(stream); },
            [&] { return questLogic->writeState(stream); },
            [&] { return scriptHost->writeState(stream); },
            [&] { return input->write(stream); },
            [&] { return time->writeState(stream); },
            [&] { return scriptVariables->globals.writeChanged(stream); },
            [&] { return writePhysicsImage(stream, *physics); },
            [&] { return objects->write(stream); },
        },
        total);
}

int32_t EngineCore::readState(DataStream& stream)
{
    sound->setScene(nullptr);
    sound->deleteGlobalSounds();
    if (!session->finalizeScenes(timers->global(), *objects, sound->lock())) {
        Log::error("---------Fail to release current scenes data---------");
        log->flush(true);
        return -1;
    }
    if (!scriptVariables->globals.initialize())
        Log::systemInfo("Can't reset globals data");
    cameraMode = 1;
    int32_t total = 0;
    MemoryStream physicsImage;
    const int32_t result = runParts(
        {
            [&] { return readU32(stream, engineFlags); },
            [&] { return session->readState(stream); },
            [&] { return questLogic->readState(stream); },
            [&] { return scriptHost->readState(stream); },
            [&] { return input->read(stream); },
            [&] { return time->readState(stream); },
            [&] {
                const int32_t read = scriptVariables->globals.readChanged(stream);
                session->startProgress();
                return read;
            },
            [&] { return readPhysicsImage(stream, physicsImage); },
            [&] { return objects->read(stream, *loadCreators_, *session); },
            [&] { return loadPhysicsImage(*physics, physicsImage); },
        },
        total);
    const int32_t read = result < 0 ? result : restoreLoadedScene(total);
    // A read that failed after the progress run began ends that run (and lets scripts run).
    if (read < 0)
        session->finishProgress();
    return read;
}

// Brings the loaded scene to life.
int32_t EngineCore::restoreLoadedScene(int32_t total)
{
    Scene* scene = currentScene();
    if (!scene) {
        Log::error("Current scene not selected");
        return -1;
    }
    if (!scene->push()) {
        Log::error("Fail to push loaded scene");
        log->flush(true);
        return -1;
    }
    // The restored triggers counted what is inside them; the physics must not report it again.
    if (PhysicsScene* physics = currentPhysicsScene())
        physics->settleTriggers();
    if (!modelData->allocateReferenced()) {
        Log::error("Fail to re-allocate model textures");
        return -1;
    }
    if (!session->restoreRenderData()) {
        Log::error("---------Fail to initialize new scenes data---------");
        return -1;
    }
    return total;
}

} // namespace qm

#pragma once

// The whole engine started in this process on the demo's data, which lies beside the
// program (data.txt, game.ini, data/demo000.pak, shaders.0035): headless, on the recording
// graphics device, the memory sound output and the fixed clock, with its user folders in a
// temporary folder. It enters the demo room as the menu's Start does, plays frames, saves
// and restores saves as the game does. One per process: it drives the program's one engine
// object.
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "engine/EngineCore.h"
#include "engine/ThisMainLoop.h"
#include "game/SaveGame.h"
#include "game/TriggersCore.h"
#include "objects/ObjectRepository.h"
#include "platform/os/NativePath.h"
#include "scene/Scene.h"
#include "script/ScriptHost.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace qm::test {

class EngineStateWorld {
public:
    EngineStateWorld() : engine(EngineCore::instance())
    {
        for (const char* folder : {"data", "config", "run"})
            std::filesystem::create_directories(folder_.native(folder));
        ::setenv("XDG_DATA_HOME", folder_.native("data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", folder_.native("config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folder_.native("run").c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("QM_GFX", "recording", 1);
        ::setenv("QM_SOUND", "memory", 1);
        ::setenv("QM_CLOCK", "fixed:0.0166667", 1);
        Log::setCurrent(engine.log.get());
        ObjectRepository::setCurrent(engine.objects.get());
        started_ = engine.initSystem() && engine.initEngine();
    }
    // Released as the program releases it at its end, before the temporary folder goes.
    ~EngineStateWorld() { engine.releaseGuarded(); }
    EngineStateWorld(const EngineStateWorld&) = delete;
    EngineStateWorld& operator=(const EngineStateWorld&) = delete;

    // Whether the engine started on the data beside the program.
    bool started() const { return started_; }

    // The demo's start, then the menu's Start: the room loads and the hero walks to the door.
    bool enterRoom()
    {
        if (!started_ || !engine.scriptHost->runStartUp("game_start") || !engine.scriptHost->postCall("onMenuStart"))
            return false;
        engine.dispatchScriptEvents();
        return engine.session->currentScene() != nullptr;
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            engine.mainLoop->frame();
            engine.dispatchScriptEvents();
        }
    }

    // The save file of the slot as the game writes it; empty when the save failed.
    std::vector<uint8_t> save(const char* slot)
    {
        if (!engine.session->save(slot) || !engine.paths->setSlot(AppPaths::kSaveName, slot))
            return {};
        std::ifstream in(os::toNativePath(engine.paths->get(AppPaths::kSaveFile)), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The save of the slot as a broken save can have it: the current scene's members saved
    // as objects of their own that none of the scene's lists names. The lists are as they
    // were afterwards.
    std::vector<uint8_t> saveUnlisted(const char* slot)
    {
        Scene* scene = engine.session->currentScene();
        auto* triggers = scene ? dynamic_cast<TriggersCore*>(scene->triggers()) : nullptr;
        if (!triggers)
            return {};
        std::vector<SceneMemberList*> lists = {&scene->models(), &scene->sprites(), &scene->lights(),
            &scene->particles(), &scene->dialogs(), &scene->grids(), &triggers->triggers()};
        for (int32_t channel = 0; channel < 4; ++channel)
            lists.push_back(&scene->soundList(channel));
        std::vector<SceneMemberList> kept;
        for (SceneMemberList* list : lists) {
            kept.push_back(*list);
            list->clear();
        }
        std::vector<uint8_t> bytes = save(slot);
        for (size_t i = 0; i < lists.size(); ++i)
            *lists[i] = kept[i];
        return bytes;
    }

    // The bytes restored from a file as the game restores a save; whether it succeeded.
    bool restore(std::span<const uint8_t> bytes)
    {
        {
            std::ofstream out(folder_.native("restore.sav"), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // As a queued call restores, the one place the game allows it.
        engine.session->flags |= SaveGame::kInQueuedCall;
        engine.session->loadGame(folder_.engine("restore.sav").c_str());
        engine.session->flags &= ~SaveGame::kInQueuedCall;
        return (engine.session->flags & SaveGame::kStateOk) != 0;
    }

    EngineCore& engine;

private:
    TempFolder folder_;
    bool started_ = false;
};

} // namespace qm::test

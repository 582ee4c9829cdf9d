// The engine's scene sound commands take the sound lock by trying and waiting, and never keep
// it after a failure; light sets by trigger name over a loaded scene.
#include "support/TempFolder.h"
#include "audio/SoundFiles.h"
#include "audio/SoundServices.h"
#include "audio/SoundSystem.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "engine/EngineCore.h"
#include "engine/GameState.h"
#include "game/SaveGame.h"
#include "objects/ObjectRepository.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "scene/LightSetLibrary.h"
#include "scene/Scene.h"
#include "scene/SkyDataManager.h"
#include "scene/waypoint/KzPose_Instance.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

namespace qm {
namespace {

// Every sound exists; none has data to read.
struct NamedSounds final : SoundFiles {
    bool exists(const char*, const char*) override { return true; }
    uint32_t countWithPrefix(const char*, const char*) override { return 0; }
    bool load(const char*, const char*, MemoryStream&) override { return false; }
};

class EngineSceneCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::setCurrent(engine.log.get());
        ObjectRepository::setCurrent(engine.objects.get());
        std::ofstream(folder.native() + "/data.txt") << "[scene#.pak]\nscene.ms4 >> scenes\\*.txt\n";
        ASSERT_EQ(engine.paths->setupFor(folder.engine("game.exe"), folder.engine("appdata")), AppPaths::kLaunchMode);
        SoundServices services;
        services.files = std::make_shared<NamedSounds>();
        services.streamingThread = false;
        engine.sound->attach(std::move(services));
    }
    void TearDown() override
    {
        engine.release();
        ObjectRepository::setCurrent(nullptr);
        Log::setCurrent(nullptr);
    }

    std::vector<uint8_t> make(const std::string& kind, const std::string& name, const std::string& text)
    {
        const std::string source = folder.native() + "/" + name + ".txt", out = folder.native() + "/" + name + ".out";
        std::ofstream(source) << text;
        const std::string command = "'" QM_BINARY_DIR "/bin/qm-mkdata' " + kind + " '" + source + "' '" + out +
                                    "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(out, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The trigger waypoint "gate".
    static std::string gateText()
    {
        KzPose_Trigger gate;
        gate.name = "gate";
        MemoryStream text;
        KzPose::writeText(text, gate);
        return std::string(reinterpret_cast<const char*>(text.data()), size_t(text.size()));
    }
    Scene* loadTown()
    {
        PackageWriter writer(0, 0);
        const bool added = writer.add({".ms4", "", "town", make("scene", "town", "name town\n")}) &&
                           writer.add({".sky", "", "town", make("sky", "town_sky", "[day]\n(clear)\n")}) &&
                           writer.add({".ls", "", "town_default", make("lightset", "town_ls", "exterior\n diffuse 255 0 0\n")}) &&
                           writer.add({".wp", "", "town", make("wp", "town_wp", gateText())});
        if (!added || !writer.save(folder.engine("scene000.pak")) || !engine.resourceDatabase->build())
            return nullptr;
        engine.lightSets->initialize();
        engine.skyData->initialize();
        engine.session->loadScene("town");
        return engine.currentScene();
    }

    // Runs the call while another thread holds the sound lock for 20 ms; true when the call
    // got through only after that thread let go.
    template <typename Call>
    bool waitsForTheLock(Call call)
    {
        std::atomic<bool> held{false};
        std::atomic<bool> released{false};
        std::thread holder([&] {
            std::lock_guard<std::recursive_mutex> hold(engine.sound->lock());
            held = true;
            // A call that waited for the lock finds the flag set whatever the load; the pause only
            // gives a call that does not wait the time to show it.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            released = true;
        });
        while (!held)
            std::this_thread::yield();
        call();
        const bool waited = released;
        holder.join();
        return waited;
    }
    // Whether another thread can take the lock now.
    bool lockFree()
    {
        return std::async(std::launch::async, [this] {
                   std::recursive_mutex& lock = engine.sound->lock();
                   if (!lock.try_lock())
                       return false;
                   lock.unlock();
                   return true;
               }).get();
    }
    size_t logged(const std::string& text) const
    {
        size_t n = 0;
        for (const LogRecord& r : engine.log->records())
            n += r.text == text;
        return n;
    }
    std::string last() const
    {
        const auto& records = engine.log->records();
        return records.empty() ? std::string() : records.back().text;
    }

    test::TempFolder folder;
    EngineCore engine;
};

TEST_F(EngineSceneCommands, SceneSoundsWaitForTheSoundLockAndNeverKeepIt)
{
    // Without a scene: refused after the wait, the lock given back.
    EXPECT_TRUE(waitsForTheLock([&] { EXPECT_EQ(engine.createSceneSound(0, "bell", "bell", 0), nullptr); }));
    EXPECT_EQ(last(), "Can't create sound [bell]: Create scene first");
    EXPECT_TRUE(lockFree());

    ASSERT_NE(loadTown(), nullptr);
    Sound* bell = nullptr;
    EXPECT_TRUE(waitsForTheLock([&] { bell = engine.createSceneSound(0, "bell", "bell", 0); }));
    EXPECT_NE(bell, nullptr);
    EXPECT_EQ(engine.findSceneSound("bell", 0), bell);
    EXPECT_TRUE(lockFree());

    EXPECT_TRUE(waitsForTheLock([&] { EXPECT_FALSE(engine.deleteSceneSound(0, "gong")); }));
    EXPECT_EQ(last(), "Can't find scene sound [gong]: Sound Delete failed");
    EXPECT_TRUE(lockFree());

    EXPECT_FALSE(engine.playSceneSound(0, "bell", "bell", 0)) << "a second sound of that name";
    EXPECT_EQ(last(), "can't play sound [bell]: Sound not created");
    EXPECT_TRUE(lockFree());
    EXPECT_TRUE(waitsForTheLock([&] { EXPECT_TRUE(engine.deleteSceneSound(0, "bell")); }));
    EXPECT_EQ(engine.findSceneSound("bell", 0), nullptr);
    EXPECT_TRUE(lockFree());
}

TEST_F(EngineSceneCommands, LightSetsByTriggerNameFallBackToTheCameraOfThatName)
{
    ASSERT_NE(loadTown(), nullptr);
    EXPECT_TRUE(engine.setSceneLightSet(nullptr, "town_default", 0));
    EXPECT_FALSE(engine.setSceneLightSet(nullptr, "dusk", 0));
    EXPECT_EQ(last(), "Can't set default scene lightset to [dusk]: LightSet not found");
    EXPECT_TRUE(engine.setSceneLightSet("gate", "town_default", 0));
    EXPECT_FALSE(engine.setSceneLightSet("gate", "dusk", 0));
    EXPECT_EQ(last(), "Can't set area scene lightset to [dusk]: LightSet not found");
    // No trigger waypoint "porch": reported, then the camera of that name takes the set.
    EXPECT_FALSE(engine.setSceneLightSet("porch", "dusk", 0));
    EXPECT_EQ(logged("Can't find [Trigger] with name [porch]"), 1u);
    EXPECT_EQ(last(), "Can't set camera [porch] scene lightset to [dusk]: LightSet not found");
    // In the 2d screen mode a missing trigger is not reported.
    engine.engineFlags |= ENGINE_CAMERA_MODE_B;
    EXPECT_TRUE(engine.setSceneLightSet("porch", "town_default", 0));
    EXPECT_EQ(logged("Can't find [Trigger] with name [porch]"), 1u);
}

} // namespace
} // namespace qm

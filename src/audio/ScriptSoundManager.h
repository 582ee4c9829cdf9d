#pragma once

#include "script/ScriptReferable.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class SceneSoundCommands;
class SoundScript;
class SoundSystem;

// What the script global "soundManager" does: scene and global sounds by channel and name,
// and the scripts' channel volumes. Every refusal is logged and answered false, nil or 0.
// Main thread.
class ScriptSoundManager : public ScriptReferable<ScriptSoundManager> {
public:
    static constexpr const char* kClassName = "SoundManager";

    explicit ScriptSoundManager(SoundSystem& system);
    ~ScriptSoundManager();

    // The engine's scene sound commands; without them scene functions find no scene.
    void setSceneCommands(std::unique_ptr<SceneSoundCommands> commands);

    bool test(int32_t channel, const std::string& name);
    SoundScript* get(int32_t channel, const std::string& name);
    SoundScript* create(int32_t channel, const std::string& name, const std::string& soundName);
    bool remove(int32_t channel, const std::string& name);
    bool globalTest(int32_t channel, const std::string& name);
    SoundScript* globalGet(int32_t channel, const std::string& name);
    SoundScript* globalCreate(int32_t channel, const std::string& name, const std::string& soundName);
    bool globalDelete(int32_t channel, const std::string& name);
    SoundScript* globalPlay(int32_t channel, const std::string& name, const std::string& soundName);
    void setVolume(int32_t channel, float percent);
    float getVolume(int32_t channel);

private:
    bool validChannel(int32_t channel) const;
    bool noScene() const;

    SoundSystem& system_;
    std::unique_ptr<SceneSoundCommands> commands_;
};

} // namespace qm

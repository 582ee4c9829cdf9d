#pragma once

#include "game/GameOptions.h"
#include "script/ScriptReferable.h"

#include <string>

namespace qm {

class IniFile;
class InputVirtualDevices;
class RenderDevice;
class SoundSystem;

// The player's options, held twice: the applied record, which the devices run with and
// which setup.ini keeps, and the edited record that the options menu changes (script
// class "GameSetup"). Volumes, gamma, water, shadows, post effects and texture filtering
// reach the devices while being edited; the display settings wait for the next start.
// Game-loop thread only.
class GameSetup : public ScriptReferable<GameSetup> {
public:
    static constexpr const char* kClassName = "GameSetup";
    static constexpr const char* kVideoSection = "video";
    static constexpr const char* kKeysSection = "keys";

    // The configuration store and the path of setup.ini.
    void attachConfig(IniFile& config, std::string setupIniPath);
    void attachRenderDevice(RenderDevice* device) { renderDevice_ = device; }
    void attachSound(SoundSystem* sound) { sound_ = sound; }
    void attachInput(InputVirtualDevices* input) { input_ = input; }

    // Start-up: defaults, setup.ini read unlocked (what game.ini locked stays), the options
    // read, copied into the edited record and applied (quick: straight to the devices).
    // Leaves the store's save flag clear.
    void init(bool quick);
    void setDefaults(GameOptions& record);
    bool writeToConfig(const GameOptions& record);
    bool readFromConfig(GameOptions& record);
    // The applied record into the store and the store to setup.ini.
    void save();
    void applyToDevices(const GameOptions& record);
    void readFromDevices(GameOptions& record);
    // Sets the edited record's change flags and applies the live settings; true when
    // neither a device reset nor a resource reload is needed.
    bool detectChanges();
    bool applyInput();
    bool applySound();
    bool applyRender();
    // Commits the edited record and saves it; false when the change needs a restart.
    bool apply();
    // Discards the edits, puts the applied live settings back and saves.
    void cancel();

    GameOptions& applied() { return applied_; }
    GameOptions& edited() { return edited_; }
    RenderDevice* renderDevice() const { return renderDevice_; }
    IniFile* config() const { return config_; }

private:
    void applyLive();
    void applyLive(const GameOptions& record, int32_t row);
    void copyVolumes(const GameOptions& record);

    GameOptions applied_;
    GameOptions edited_;
    IniFile* config_ = nullptr;
    std::string setupIniPath_;
    RenderDevice* renderDevice_ = nullptr;
    SoundSystem* sound_ = nullptr;
    InputVirtualDevices* input_ = nullptr;
};

} // namespace qm

#pragma once

#include "render/VideoSettings.h"

#include <string_view>

namespace qm {

class IniFile;
class RenderDevice;

// The game options. Video half: defaults from the connected device, section "video" of the
// configuration, applied to the device's current settings row.
class GameSetup {
public:
    // The device whose defaults and rows the video options use.
    void attachRenderDevice(RenderDevice* device) { renderDevice_ = device; }

    // Resets the options, reads setup.ini unlocked (what game.ini locked stays), reads
    // the options, keeps a copy and applies them. Clears the configuration's save flag.
    void init(IniFile& config, std::string_view setupIniPath);
    void setDefaults(IniFile& config);
    void readOptions(IniFile& config);
    void writeOptions(IniFile& config) const;
    // Copies the video record into the device's current row.
    void applyToDevices();

    VideoSettings video;
    VideoSettings savedVideo;

private:
    RenderDevice* renderDevice_ = nullptr;
};

} // namespace qm

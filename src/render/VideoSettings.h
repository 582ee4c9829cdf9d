#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

class IniFile;
class RenderDevice;

// Every display and quality choice. The game options keep one (section "video"), the render
// device three rows; every renderer part reads the device's current row.
struct VideoSettings {
    bool windowMode = false;
    int32_t res_width = 1024;
    int32_t res_height = 768;
    int32_t bits = 1;
    int32_t aa = 0;
    int32_t details = 2;
    int32_t texture = 1;
    int32_t vSync = 2;
    int32_t nmap = 1;
    int32_t water = 2;
    int32_t waterReflection = 1;
    int32_t quality = 1;
    int32_t shadows = 1;
    float gamma = 0.0f;
    int32_t frequency = 0;
    int32_t sprite = 0;
    int32_t adapter = 0;
    int32_t pp_depth = 0;
    int32_t pp_bloom = 0;

    // The gamma runs -1..1: a value beyond is taken as the nearer end and one that is no
    // number leaves the gamma as it is, each with a warning.
    void setGamma(float wanted);
    // Absent or unusable keys leave their fields unchanged; enumerations by name, any case.
    void load(IniFile& config, std::string_view section);
    // Every field, each with its comment; values locked by game.ini stay.
    void save(IniFile& config, std::string_view section) const;
    // Defaults suited to the connected device.
    void setDeviceDefaults(const RenderDevice& device, IniFile& config);
    bool setResolutionByIndex(const RenderDevice& device, int32_t index);
    // Index in the device's resolution list; the desktop's (or 1024x768) is tried when absent.
    int32_t resolutionIndex(const RenderDevice& device, IniFile& config);
    // Takes the desktop resolution when [game] useDesktopResolution is set (the default).
    bool importDesktopResolution(const RenderDevice& device, IniFile& config);
    // A size no display mode can have (not positive, or beyond the desktop's) is replaced as
    // a missing one is, with a warning: setup.ini may hold anything.
    void fitToDisplay(const RenderDevice& device, IniFile& config);

    bool operator==(const VideoSettings&) const = default;
};

} // namespace qm

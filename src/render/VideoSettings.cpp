/*
 * Moves the display and quality choices between setup.ini and memory, and picks values that suit
 * the device. An enumerated choice is held as an index into its array of names, while the file
 * holds the name; one table of fields drives both load() and save(). Defaults start from a detail
 * level judged from the device, which then selects a row of further values. The resolution methods
 * share importDesktopResolution(), which changes the size fields even when it returns false.
 */
#include "render/VideoSettings.h"

#include "core/config/IniFile.h"
#include "core/log/Log.h"
#include "core/text/Numbers.h"
#include "render/RenderDevice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace qm {

namespace {

using Names = std::span<const char* const>;

// In these arrays a name's position is the value stored in the field, so reordering one changes
// what the defaults mean: bits = 1 is "32" and vSync = 2 is "one".
constexpr const char* kBits[] = {"16", "32"};
constexpr const char* kAa[] = {"none", "2x", "4x", "8x"};
constexpr const char* kDetails[] = {"minimum", "normal", "high"};
constexpr const char* kTexture[] = {"min", "normal", "max"};
constexpr const char* kVSync[] = {"None", "Default", "one", "two", "three", "four"};
constexpr const char* kLevels[] = {"low", "normal", "high"};
constexpr const char* kNoYes[] = {"no", "yes"};
constexpr const char* kShadows[] = {"no", "yes", "soft"};
constexpr const char* kFrequency[] = {"AUTO", "50", "60", "65", "70", "75", "85", "100"};
constexpr const char* kSprite[] = {"minimum", "low", "normal"};

// One enumerated field: its key, its value names, its description in setup.ini.
struct EnumField {
    const char* key;
    // A pointer to member lets one loop read or write the field in whichever VideoSettings it is
    // applied to.
    int32_t VideoSettings::*field;
    Names names;
    const char* description;
};

// A new enumerated setting needs a row here to be loaded and saved; the row order is the order in
// which save() visits the keys.
const std::array<EnumField, 14>& enumFields()
{
    static const std::array<EnumField, 14> fields = {{
        {"bits", &VideoSettings::bits, kBits, "Change depth buffer precision (old PC support purpose)"},
        {"aa", &VideoSettings::aa, kAa, "Select fullscreen anti aliasing power"},
        {"details", &VideoSettings::details, kDetails, "Change graphic details"},
        {"texture", &VideoSettings::texture, kTexture, "Change texture filtering power (anisotropy)"},
        {"vSync", &VideoSettings::vSync, kVSync, "Select video synchronization type"},
        {"nmap", &VideoSettings::nmap, kLevels, "Normal maps texture quality"},
        {"water", &VideoSettings::water, kLevels, "Choise water shader quality"},
        {"waterReflection", &VideoSettings::waterReflection, kNoYes, "Enable real-time water reflection"},
        {"quality", &VideoSettings::quality, kLevels, "Select main textures quality"},
        {"shadows", &VideoSettings::shadows, kShadows, "Shadows type"},
        {"frequency", &VideoSettings::frequency, kFrequency, "Choise screen refresh rate"},
        {"sprite", &VideoSettings::sprite, kSprite, "Select 2D sprites quality (old video cards support purpose)"},
        {"pp_depth", &VideoSettings::pp_depth, kNoYes, "Depth of field effect"},
        {"pp_bloom", &VideoSettings::pp_bloom, kNoYes, "Bloom effect"},
    }};
    return fields;
}

// The per-detail-level defaults of the device defaults.
struct DetailDefaults {
    int32_t vSync, texture, nmap, water, waterReflection, quality, shadows, pp_bloom;
};
// Indexed by details, with columns in the order of the struct's fields. The last row reads vSync
// 1, texture 1, nmap 1, water 2, waterReflection 1, quality 1, shadows 1, pp_bloom 1.
constexpr DetailDefaults kByDetails[3] = {
    {2, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 0, 1, 1, 0},
    {1, 1, 1, 2, 1, 1, 1, 1},
};

} // namespace

void VideoSettings::load(IniFile& config, std::string_view section)
{
    IniCategory& c = config.category(section);
    // The current value is passed as the default too, so an absent key changes nothing. The reads
    // below follow the same pattern.
    c.variable("windowMode").getBool(windowMode, windowMode);
    res_width = c.variable("res_width").getInt(res_width);
    res_height = c.variable("res_height").getInt(res_height);
    adapter = c.variable("adapter").getInt(adapter);
    // Text that is no number reads as the no-number value: an unusable key, left alone.
    const float g = c.variable("gamma").getFloat(gamma);
    if (g != kNoNumber)
        setGamma(g);
    for (const EnumField& f : enumFields()) {
        // getEnum() works on an int of its own, which starts from the field's value and is then
        // stored back.
        int value = this->*f.field;
        c.variable(f.key).getEnum(value, this->*f.field, f.names);
        this->*f.field = value;
    }
}

void VideoSettings::setGamma(float wanted)
{
    // This test must come before the clamp: comparisons with NaN are false, so std::clamp would
    // pass it through.
    if (std::isnan(wanted)) {
        Log::warning("Video gamma is no number: %.02f is kept", double(gamma));
        return;
    }
    // A wish of 1.5 becomes 1 and is reported; one within the range passes without a warning.
    const float fitted = std::clamp(wanted, -1.0f, 1.0f);
    if (fitted != wanted)
        Log::warning("Video gamma %g is outside -1..1: %.02f is used", double(wanted), double(fitted));
    gamma = fitted;
}

void VideoSettings::save(IniFile& config, std::string_view section) const
{
    IniCategory& c = config.category(section);
    IniVariable& window = c.variable("windowMode");
    window.setComment("In window mode game performance slightly degrade");
    window.setBool(windowMode);
    c.variable("res_width").setInt(res_width);
    c.variable("res_height").setInt(res_height);
    IniVariable& g = c.variable("gamma");
    g.setComment("Change screen brightness (gamma). default value = 0, in range -1..0..1");
    g.setFloat(gamma);
    IniVariable& a = c.variable("adapter");
    a.setComment("Multiple monitor support");
    a.setInt(adapter);
    for (const EnumField& f : enumFields()) {
        IniVariable& v = c.variable(f.key);
        const int32_t current = this->*f.field;
        // The comment is built in steps: this line starts it, the loop adds one line per name with
        // a star at the current one, and the description is put on top last. With aa = 2 the star
        // stands before "4x".
        v.setComment("Possible values is:");
        for (size_t i = 0; i < f.names.size(); ++i)
            v.appendComment("   %s%s", int32_t(i) == current ? "*" : " ", f.names[i]);
        // An index outside the names stars none of them and leaves the variable's value unwritten.
        if (current >= 0 && size_t(current) < f.names.size())
            v.setString(f.names[size_t(current)]);
        v.prependComment("%s", f.description);
    }
}

void VideoSettings::setDeviceDefaults(const RenderDevice& device, IniFile& config)
{
    Log::systemInfo("Get video INI defaults");
    // Chosen first because the resolution and the table row below depend on it: 0 for a fixed
    // pipeline, 1 for a low-end card, 2 otherwise.
    details = device.fixedPipelineFlag() ? 0 : device.lowEndCard() ? 1 : 2;
    sprite = 2;
    pp_depth = 0;
    pp_bloom = 0;
    gamma = 0.0f;
    windowMode = false;
    aa = 0;
    shadows = 1;
    frequency = 0;
    // False means that the desktop size is not wanted. The import has then set 1024x768, which is
    // lowered here to 800x600 at detail level 0.
    if (!importDesktopResolution(device, config)) {
        res_width = details == 0 ? 800 : 1024;
        res_height = details == 0 ? 600 : 768;
    }
    const DetailDefaults& d = kByDetails[details];
    adapter = 0;
    vSync = d.vSync;
    texture = d.texture;
    nmap = d.nmap;
    water = d.water;
    waterReflection = d.waterReflection;
    quality = d.quality;
    shadows = d.shadows;
    bits = 1;
    pp_bloom = d.pp_bloom;
}

bool VideoSettings::setResolutionByIndex(const RenderDevice& device, int32_t index)
{
    const auto& list = device.resolutions();
    if (index < 0 || size_t(index) >= list.size())
        return Log::error("Invalid resolution index: Can't set this device resolution");
    res_width = int32_t(list[size_t(index)].width);
    res_height = int32_t(list[size_t(index)].height);
    // The adapter belongs to the list entry, so picking a resolution can also move the picture to
    // another monitor.
    adapter = list[size_t(index)].adapter;
    return true;
}

int32_t VideoSettings::resolutionIndex(const RenderDevice& device, IniFile& config)
{
    int32_t index = device.findResolution(res_width, res_height);
    if (index >= 0)
        return index;
    // The size was not in the list, so it is replaced before the second search: this call can
    // change res_width and res_height. The result may still be negative, and the caller must test
    // it.
    importDesktopResolution(device, config);
    return device.findResolution(res_width, res_height);
}

bool VideoSettings::importDesktopResolution(const RenderDevice& device, IniFile& config)
{
    // The value stays true when the key is absent, so the desktop size is used unless the file
    // turns it off.
    bool useDesktop = true;
    config.category("game").variable("useDesktopResolution").getBool(useDesktop, true);
    if (!useDesktop) {
        res_width = 1024;
        res_height = 768;
        return false;
    }
    res_width = int32_t(device.desktopWidth());
    res_height = int32_t(device.desktopHeight());
    Log::info("Import desktop resolution %ix%i", res_width, res_height);
    return true;
}

void VideoSettings::fitToDisplay(const RenderDevice& device, IniFile& config)
{
    const auto beyond = [](int32_t size, uint32_t desktop) {
        // Sizes below 1 are caught first, so the cast never sees a negative number. A desktop size
        // of 0 sets no upper limit.
        return size < 1 || (desktop > 0 && uint32_t(size) > desktop);
    };
    // One side is enough to reject the pair: 1280x1200 on a 1920x1080 desktop is replaced because
    // of its height.
    if (!beyond(res_width, device.desktopWidth()) && !beyond(res_height, device.desktopHeight()))
        return;
    Log::warning("Video resolution %ix%i can't be made by the display: the desktop resolution is used", res_width,
                 res_height);
    // With useDesktopResolution off this gives 1024x768 instead of the desktop's size.
    importDesktopResolution(device, config);
}

} // namespace qm

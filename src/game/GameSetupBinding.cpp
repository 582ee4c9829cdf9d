// The options menu's view of the options: every getter reads and every setter writes the
// edited record; most video settings as 1-based indexes, volumes, gamma and senses 0..100.
#include "game/GameSetupBinding.h"

#include "audio/SoundChannel.h"
#include "core/log/Log.h"
#include "game/GameSetup.h"
#include "render/RenderDevice.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace qm {

namespace {

// The master and four channels, so valid script indexes are 0..4.
constexpr int32_t kVolumeCount = 5;
constexpr int32_t kFrequencyCount = 8;

// Returns a reference into the edited record, so the setters below write straight through it. The
// applied record stays untouched until apply commits the edits.
VideoSettings& video(GameSetup& s)
{
    return s.edited().video;
}

// Script volume index 0 is the master, 1..4 the channels 0..3.
SoundVolume* volumeAt(GameSetup& s, int32_t index)
{
    // Tested before the lookup, because index - 1 would otherwise be passed on for any number.
    // Callers must handle null and log their own message.
    if (index < 0 || index >= kVolumeCount)
        return nullptr;
    return s.edited().volumes.entry(index == 0 ? SOUND_CHANNEL_MASTER : index - 1);
}

// An index setter: 1..count stores index − 1, anything else logs the message.
bool setIndexed(int32_t& field, int32_t index, int32_t count, const char* message)
{
    // A refused index leaves the field unchanged. With count 4, index 3 stores 2, while 0 and 5
    // are refused.
    if (index < 1 || index > count)
        return Log::error("%s", message);
    field = index - 1;
    return true;
}

// Starts an editing session from what the devices run with, dropping edits not yet applied. The
// applied record must be refreshed first, since the edited one is a copy of it. Options no device
// holds, such as subtitles and crosshair, keep their applied values.
void init(GameSetup& s)
{
    s.readFromDevices(s.applied());
    s.edited() = s.applied();
}

// Goes further than dropping the edits: GameSetup::cancel ends in a full apply, so the devices are
// set again and setup.ini is written.
void cancel(GameSetup& s)
{
    s.cancel();
}

// The defaults land in the edited record, but key bindings are reset in the input system at once
// because no record holds them. applyRender then sends the live video settings and volumes to the
// devices; the senses wait for apply.
void setDefault(GameSetup& s)
{
    s.setDefaults(s.edited());
    s.applyRender();
}

// False does not mean failure: the edits are committed and saved either way, but a device reset or
// a resource reload is still needed.
bool apply(GameSetup& s)
{
    return s.apply();
}

int32_t resolutionCount(GameSetup& s)
{
    // Zero without a device also makes resolutionName refuse every index before it touches the
    // device pointer.
    return s.renderDevice() ? int32_t(s.renderDevice()->resolutions().size()) : 0;
}

std::string resolutionName(GameSetup& s, int32_t index)
{
    if (index < 1 || index > resolutionCount(s))
        return "INVALID_INDEX";
    const char* text = s.renderDevice()->resolutions()[size_t(index - 1)].text;
    Log::info("resolution %i = %s", index, text);
    return text;
}

int32_t resolutionIndex(GameSetup& s)
{
    // Real entries start at 1 for the script, so 0 can stand for no answer.
    if (!s.renderDevice() || !s.config())
        return 0;
    return video(s).resolutionIndex(*s.renderDevice(), *s.config()) + 1;
}

bool setResolutionIndex(GameSetup& s, int32_t index)
{
    if (!s.renderDevice())
        return Log::error("Invalid resolution index: Can't set this device resolution");
    // Only the edited record changes here. The new size is noticed when detectChanges compares the
    // two records, and it waits for a restart.
    return video(s).setResolutionByIndex(*s.renderDevice(), index - 1);
}

// The field is used as a switch, 1 for on and 0 for off, not as a number of bits. A change needs a
// device reset.
bool depth(GameSetup& s) { return video(s).bits == 1; }
void setDepth(GameSetup& s, bool on) { video(s).bits = on ? 1 : 0; }
// Off is stored as 1 and on as 2. The getter reports everything except 1 as on, so a stored 0 also
// shows as on.
bool vSync(GameSetup& s) { return video(s).vSync != 1; }
void setVSync(GameSetup& s, bool on) { video(s).vSync = on ? 2 : 1; }
// Like the other indexed settings, the getter adds the 1 that setIndexed takes away: a stored 2 is
// shown as 3.
int32_t aa(GameSetup& s) { return video(s).aa + 1; }
bool setAa(GameSetup& s, int32_t i) { return setIndexed(video(s).aa, i, 4, "Invalid aa index"); }
// A live setting, but the setter only stores it. It reaches the device with the next call that
// runs applyLive, such as setGamma or apply.
int32_t aniso(GameSetup& s) { return video(s).texture + 1; }
bool setAniso(GameSetup& s, int32_t i) { return setIndexed(video(s).texture, i, 3, "Invalid Aniso index"); }
// The stored gamma is centred on 0: -0.5 shows as 0, 0 as 50 and 0.5 as 100.
double gamma(GameSetup& s) { return double(video(s).gamma) * 100.0 + 50.0; }

void setGamma(GameSetup& s, double value)
{
    // The inverse of the getter: 75 becomes 0.25.
    video(s).setGamma(float(value * 0.01 - 0.5));
    // Pushed at once so that the player sees the change while moving the control; applyLive
    // rebuilds the gamma ramp from the edited record.
    s.applyRender();
}

int32_t frequency(GameSetup& s) { return video(s).frequency + 1; }
bool setFrequency(GameSetup& s, int32_t i)
{
    return setIndexed(video(s).frequency, i, kFrequencyCount, "Invalid vfreq index");
}
// The same constant bounds setFrequency, so the limit the menu is told and the range accepted
// cannot drift apart.
int32_t maxFrequency(GameSetup&) { return kFrequencyCount; }
// Only a step to or from the lowest level needs a device reset: script index 1 to 2 does, 2 to 3
// does not.
int32_t details(GameSetup& s) { return video(s).details + 1; }
bool setDetails(GameSetup& s, int32_t i) { return setIndexed(video(s).details, i, 3, "Invalid details index"); }

int32_t maxDetails(GameSetup& s)
{
    // Only a device that reports the fixed pipeline lowers the answer to 0; with no device it is
    // 2.
    return s.renderDevice() && s.renderDevice()->fixedPipelineFlag() ? 0 : 2;
}

// A change of this or of nmap asks for a resource reload without a device reset, which is enough
// to make apply return false.
int32_t quality(GameSetup& s) { return video(s).quality + 1; }
bool setQuality(GameSetup& s, int32_t i)
{
    return setIndexed(video(s).quality, i, 3, "Invalid texture quality index");
}
int32_t nmap(GameSetup& s) { return video(s).nmap + 1; }
bool setNmap(GameSetup& s, int32_t i) { return setIndexed(video(s).nmap, i, 3, "Invalid nmap quality index"); }
// Water, reflection, shadows, depth of field and bloom are live settings, yet their setters only
// store. The next applyLive carries them to the device.
int32_t water(GameSetup& s) { return video(s).water + 1; }
bool setWater(GameSetup& s, int32_t i) { return setIndexed(video(s).water, i, 3, "Invalid water quality index"); }
bool reflection(GameSetup& s) { return video(s).waterReflection != 0; }
void setReflection(GameSetup& s, bool on) { video(s).waterReflection = on ? 1 : 0; }
// Not shifted by one like the indexes above: the script sees the stored 0..2, which must match the
// SETUP_SHADOWS values registered below.
int32_t shadows(GameSetup& s) { return video(s).shadows; }

// The renderer indexes a table with the value: anything but the three kinds is refused.
bool setShadows(GameSetup& s, int32_t value)
{
    if (value < 0 || value > 2)
        return Log::error("Invalid shadows value %i", value);
    video(s).shadows = value;
    return true;
}

// On only when exactly 1, unlike reflection, where every nonzero value counts as on.
bool depthOfField(GameSetup& s) { return video(s).pp_depth == 1; }
void setDepthOfField(GameSetup& s, bool on) { video(s).pp_depth = on ? 1 : 0; }
bool bloom(GameSetup& s) { return video(s).pp_bloom == 1; }
void setBloom(GameSetup& s, bool on) { video(s).pp_bloom = on ? 1 : 0; }

// A stored 0.8 reads as 80. A bad index gives 0, which the script cannot tell from a silent
// channel except by the log.
double volume(GameSetup& s, int32_t index)
{
    const SoundVolume* v = volumeAt(s, index);
    if (!v) {
        Log::error("Invalid sound channel index %i", index);
        return 0.0;
    }
    return double(v->userVolume) * 100.0;
}

bool setVolume(GameSetup& s, int32_t index, double value)
{
    SoundVolume* v = volumeAt(s, index);
    if (!v)
        return Log::error("Invalid channel index [%i], but range is 0..%i", index, kVolumeCount - 1);
    // Volumes run 0..1: a value outside is taken as the nearer end, as setup.ini reads it.
    const auto wanted = std::isnan(value) ? 0.0f : std::clamp(float(value * 0.01), 0.0f, 1.0f);
    // Compared before the new value is stored. The threshold is half a point on the script's
    // scale: 80 to 81 is sent to the sound system, 80 to 80.4 is not.
    const bool changed = std::fabs(v->userVolume - wanted) > 0.005f;
    // Stored even when the step is too small to send, so the getter agrees with the menu and a
    // later applyLive still delivers it.
    v->userVolume = wanted;
    if (changed)
        s.applySound();
    return true;
}

bool setPercent(float& field, double value)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. Unlike
    // setVolume, a value outside is rejected, not clamped.
    if (!(value >= 0.0 && value <= 100.0))
        return Log::error("Invalid percent range");
    field = float(value);
    return true;
}

// Senses are kept on the script's own 0..100 scale. They become input speeds only in applyInput,
// so a new sense is not felt before apply.
double mouse(GameSetup& s) { return s.edited().mouseSense; }
bool setMouse(GameSetup& s, double v) { return setPercent(s.edited().mouseSense, v); }
double camera(GameSetup& s) { return s.edited().cameraSense; }
bool setCamera(GameSetup& s, double v) { return setPercent(s.edited().cameraSense, v); }
bool invertCamera(GameSetup& s) { return s.edited().invertCamera; }

bool setInvertCamera(GameSetup& s, bool on)
{
    // Reaches the input system through applyInput as part of apply, like the senses.
    s.edited().invertCamera = on;
    return true;
}

bool subtitles(GameSetup& s) { return s.edited().subtitles; }
void setSubtitles(GameSetup& s, bool on) { s.edited().subtitles = on; }
// Passed through as it is, with neither the shift by one nor a range check.
int32_t crosshair(GameSetup& s) { return s.edited().crosshair; }
void setCrosshair(GameSetup& s, int32_t index) { s.edited().crosshair = index; }
int32_t crosshairTransparency(GameSetup& s) { return int32_t(s.edited().crosshairTransparency); }
void setCrosshairTransparency(GameSetup& s, int32_t v) { s.edited().crosshairTransparency = float(v); }

} // namespace

// Binds the functions above as methods of the script class. Each takes the GameSetup as its first
// parameter, which scriptMethod supplies from the script's reference. Scripts find methods by
// these strings, so a changed spelling, even of VDeph, breaks callers at run time and not at build
// time.
void registerGameSetupClass(lua_State* state, GameSetup& setup)
{
    using namespace luabind;
    module(state)[class_<ScriptRef<GameSetup>>("GameSetup")
                      .enum_("SETUP_SHADOWS")[(value("ShadowDisable", 0), value("ShadowEnable", 1),
                                               value("ShadowSoft", 2))]
                      .def("classof", &scriptClassOf<GameSetup>)
                      .def("init", scriptMethod<&init>)
                      .def("cancel", scriptMethod<&cancel>)
                      .def("default", scriptMethod<&setDefault>)
                      .def("apply", scriptMethod<&apply>)
                      .def("VResCount", scriptMethod<&resolutionCount>)
                      .def("VResName", scriptMethod<&resolutionName>)
                      .def("VResIndex", scriptMethod<&resolutionIndex>)
                      .def("setVResIndex", scriptMethod<&setResolutionIndex>)
                      .def("VDeph", scriptMethod<&depth>)
                      .def("setVDeph", scriptMethod<&setDepth>)
                      .def("VSync", scriptMethod<&vSync>)
                      .def("setVSync", scriptMethod<&setVSync>)
                      .def("VAA", scriptMethod<&aa>)
                      .def("setVAA", scriptMethod<&setAa>)
                      .def("VAniso", scriptMethod<&aniso>)
                      .def("setVAniso", scriptMethod<&setAniso>)
                      .def("VGamma", scriptMethod<&gamma>)
                      .def("setVGamma", scriptMethod<&setGamma>)
                      .def("VFreq", scriptMethod<&frequency>)
                      .def("setVFreq", scriptMethod<&setFrequency>)
                      .def("maxVFreq", scriptMethod<&maxFrequency>)
                      .def("GDetails", scriptMethod<&details>)
                      .def("setGDetails", scriptMethod<&setDetails>)
                      .def("maxGDetails", scriptMethod<&maxDetails>)
                      .def("GTexture", scriptMethod<&quality>)
                      .def("setGTexture", scriptMethod<&setQuality>)
                      .def("GNMap", scriptMethod<&nmap>)
                      .def("setGNMap", scriptMethod<&setNmap>)
                      .def("GWater", scriptMethod<&water>)
                      .def("setGWater", scriptMethod<&setWater>)
                      .def("GReflection", scriptMethod<&reflection>)
                      .def("setGReflection", scriptMethod<&setReflection>)
                      .def("GShadows", scriptMethod<&shadows>)
                      .def("setGShadows", scriptMethod<&setShadows>)
                      .def("GDepth", scriptMethod<&depthOfField>)
                      .def("setGDepth", scriptMethod<&setDepthOfField>)
                      .def("GBloom", scriptMethod<&bloom>)
                      .def("setGBloom", scriptMethod<&setBloom>)
                      .def("volume", scriptMethod<&volume>)
                      .def("setVolume", scriptMethod<&setVolume>)
                      .def("mouse", scriptMethod<&mouse>)
                      .def("setMouse", scriptMethod<&setMouse>)
                      .def("camera", scriptMethod<&camera>)
                      .def("setCamera", scriptMethod<&setCamera>)
                      .def("invertCamera", scriptMethod<&invertCamera>)
                      .def("setInvertCamera", scriptMethod<&setInvertCamera>)
                      .def("subtitles", scriptMethod<&subtitles>)
                      .def("setSubtitles", scriptMethod<&setSubtitles>)
                      .def("crosshair", scriptMethod<&crosshair>)
                      .def("setCrosshair", scriptMethod<&setCrosshair>)
                      .def("crosshairTransparency", scriptMethod<&crosshairTransparency>)
                      .def("setCrosshairTransparency", scriptMethod<&setCrosshairTransparency>)];
    // Must follow the registration: luabind can only hand an object to Lua once its class is
    // known. The global refers to the caller's GameSetup, not to a copy.
    globals(state)["setup"] = ScriptRef<GameSetup>(&setup);
}

} // namespace qm

/*
 * Registers the script classes for the sound manager, a sound and its fade envelope with luabind,
 * and publishes the manager as the global "soundManager". Script calls land in small free
 * functions that turn Lua arguments into plain strings and pass them to ScriptSoundManager or to
 * the sound behind the script object. Scripts hold handles instead of pointers, and the envelope
 * looks its sound up again on each call. Starting and stopping a sound take the sound lock here,
 * before the sound is entered.
 */
#include "audio/SoundScriptBinding.h"

#include "audio/ScriptSoundManager.h"
#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "audio/SoundLockHold.h"
#include "script/ScriptBinding.h"

#include <luabind/luabind.hpp>

namespace qm {

namespace {

// A missing or non-text argument counts as an empty name.
std::string text(const luabind::object& value)
{
    // The Lua type is tested, not whether the value could be converted: the number 12 gives an
    // empty name, the string "12" gives "12".
    if (luabind::type(value) != LUA_TSTRING)
        return {};
    return luabind::object_cast<std::string>(value);
}

bool test(ScriptSoundManager& m, int32_t channel, luabind::object name)
{
    return m.test(channel, text(name));
}

SoundScript* get(ScriptSoundManager& m, int32_t channel, luabind::object name)
{
    return m.get(channel, text(name));
}

SoundScript* create(ScriptSoundManager& m, int32_t channel, luabind::object name, luabind::object sound)
{
    return m.create(channel, text(name), text(sound));
}

// A missing name or sound name is refused like an empty one.
SoundScript* createUnnamed(ScriptSoundManager& m, int32_t channel)
{
    return m.create(channel, {}, {});
}

// luabind chooses among functions of one name by their arguments, so a call without the sound name
// needs a function of its own.
SoundScript* createWithoutSound(ScriptSoundManager& m, int32_t channel, luabind::object name)
{
    return m.create(channel, text(name), {});
}

// Scripts call this as "delete", a word C++ reserves.
bool remove(ScriptSoundManager& m, int32_t channel, luabind::object name)
{
    return m.remove(channel, text(name));
}

bool globalTest(ScriptSoundManager& m, int32_t channel, luabind::object name)
{
    return m.globalTest(channel, text(name));
}

SoundScript* globalGet(ScriptSoundManager& m, int32_t channel, luabind::object name)
{
    return m.globalGet(channel, text(name));
}

SoundScript* globalCreate(ScriptSoundManager& m, int32_t channel, luabind::object name, luabind::object sound)
{
    return m.globalCreate(channel, text(name), text(sound));
}

bool globalDelete(ScriptSoundManager& m, int32_t channel, luabind::object name)
{
    return m.globalDelete(channel, text(name));
}

SoundScript* globalPlay(ScriptSoundManager& m, int32_t channel, luabind::object name, luabind::object sound)
{
    return m.globalPlay(channel, text(name), text(sound));
}

void setVolume(ScriptSoundManager& m, int32_t channel, float percent)
{
    m.setVolume(channel, percent);
}

float getVolume(ScriptSoundManager& m, int32_t channel)
{
    return m.getVolume(channel);
}

bool setEvent(SoundScript& s, int32_t slot, luabind::object name)
{
    // An empty or non-text handler name is passed on as null, so nil and "" mean the same to a
    // script. The local string keeps the characters alive during the call.
    const std::string handler = text(name);
    return s.setEvent(slot, handler.empty() ? nullptr : handler.c_str());
}

std::string getEvent(SoundScript& s, int32_t slot)
{
    // Returned by value, so the script's text does not depend on the event slot staying unchanged.
    return s.getEvent(slot);
}

bool play(SoundScript& s)
{
    // Held for the whole call, because the streaming thread updates sources and their buffers
    // under the same lock.
    SoundLockHold hold(s.owner.system());
    return s.owner.play(false);
}

// A script's stop never fires "onStop".
bool stop(SoundScript& s)
{
    SoundLockHold hold(s.owner.system());
    return s.owner.stop(false);
}

bool volume(SoundScript& s, float percent)
{
    return s.owner.setVolume(percent);
}

bool frequency(SoundScript&, float)
{
    return false;
}

float duration(SoundScript& s)
{
    return float(s.owner.duration());
}

std::string name(SoundScript& s)
{
    return s.owner.displayName();
}

// The envelope "blend" of a sound, held through the sound's handle: once the sound is
// deleted every call on it is refused.
struct SoundEnvelope {
    // A handle and not a pointer: a script may keep the envelope in a variable longer than the
    // sound lives.
    ScriptRef<SoundScript> sound;

    // Null once the sound is gone. The pointer is good for the current call only, so each function
    // below asks again and tests it.
    BlenderHeader* get() const
    {
        SoundScript* s = liveObject(sound);
        return s ? &s->blend : nullptr;
    }
};

// Each read of "blend" makes a new small object around a copy of the handle. Two of them taken
// from one sound act on the same envelope.
SoundEnvelope envelopeOf(const ScriptRef<SoundScript>& self)
{
    return SoundEnvelope{self};
}

const char* blenderClass(const SoundEnvelope&)
{
    // Scripts see this name from classof, although the class is registered as "SoundBlender".
    return "Blender";
}

// The level comes first, then the time in seconds. False means either that the sound is deleted or
// that the envelope refused the fade; a script can't tell which.
bool envelopeStart(const SoundEnvelope& e, float start, float seconds)
{
    BlenderHeader* b = e.get();
    return b && b->beginFadeIn(start, seconds);
}

bool envelopeFinish(const SoundEnvelope& e, float end, float seconds)
{
    BlenderHeader* b = e.get();
    return b && b->beginFadeOut(end, seconds);
}

// Stores the level as given and starts nothing. The result tells only whether the sound still
// exists.
bool envelopeHigh(const SoundEnvelope& e, float level)
{
    BlenderHeader* b = e.get();
    if (b)
        b->high = level;
    return b != nullptr;
}

bool envelopeLow(const SoundEnvelope& e, float level)
{
    BlenderHeader* b = e.get();
    if (b)
        b->low = level;
    return b != nullptr;
}

bool envelopeRun(const SoundEnvelope& e)
{
    BlenderHeader* b = e.get();
    return b && b->run();
}

// Does nothing for a deleted sound and, unlike the other calls, gives the script no result to
// test.
void envelopeStop(const SoundEnvelope& e)
{
    if (BlenderHeader* b = e.get())
        b->stop();
}

bool envelopeEnabled(const SoundEnvelope& e)
{
    BlenderHeader* b = e.get();
    // A deleted sound reads as not enabled, so a script waiting for a fade to end does not wait
    // forever.
    return b && b->enabled();
}

} // namespace

// The classes are registered before the global is set, since luabind can hand an object to Lua
// only when its class is known. The same holds for SoundEnvelope, which "blend" returns: without
// its own entry here, reading the property would fail.
void registerSoundScriptClasses(lua_State* state, ScriptSoundManager& manager)
{
    using namespace luabind;
    // The outer parentheses make the commas join the classes through luabind's own operator,
    // giving the subscript a single argument. "create" is bound three times, for one, two or three
    // arguments after the manager.
    module(state)[(class_<ScriptRef<ScriptSoundManager>>("SoundManager")
                       .enum_("SOUND_CHANNEL")[(value("Effect", SOUND_CHANNEL_EFFECT),
                                               value("Voice", SOUND_CHANNEL_VOICE),
                                               value("Ambient", SOUND_CHANNEL_AMBIENT),
                                               value("Music", SOUND_CHANNEL_MUSIC),
                                               value("Master", SOUND_CHANNEL_MASTER))]
                       .def("classof", &scriptClassOf<ScriptSoundManager>)
                       .def("test", scriptMethod<&test>)
                       .def("get", scriptMethod<&get>)
                       .def("create", scriptMethod<&create>)
                       .def("create", scriptMethod<&createWithoutSound>)
                       .def("create", scriptMethod<&createUnnamed>)
                       .def("delete", scriptMethod<&remove>)
                       .def("gTest", scriptMethod<&globalTest>)
                       .def("gGet", scriptMethod<&globalGet>)
                       .def("gCreate", scriptMethod<&globalCreate>)
                       .def("gDelete", scriptMethod<&globalDelete>)
                       .def("gPlay", scriptMethod<&globalPlay>)
                       .def("set_volume", scriptMethod<&setVolume>)
                       .def("get_volume", scriptMethod<&getVolume>),
                  class_<ScriptRef<SoundScript>>("Sound")
                      .def("classof", &scriptClassOf<SoundScript>)
                      .def("setEvent", scriptMethod<&setEvent>)
                      .def("getEvent", scriptMethod<&getEvent>)
                      .def("play", scriptMethod<&play>)
                      .def("stop", scriptMethod<&stop>)
                      .def("volume", scriptMethod<&volume>)
                      .def("freq", scriptMethod<&frequency>)
                      .def("duration", scriptMethod<&duration>)
                      .def("name", scriptMethod<&name>)
                      .property("blend", &envelopeOf),
                  class_<SoundEnvelope>("SoundBlender")
                      .def("classof", &blenderClass)
                      .def("start", &envelopeStart)
                      .def("finish", &envelopeFinish)
                      .def("high", &envelopeHigh)
                      .def("low", &envelopeLow)
                      .def("run", &envelopeRun)
                      .def("stop", &envelopeStop)
                      .def("enabled", &envelopeEnabled))];
    // Scripts receive a handle to the manager, which stays owned by the caller.
    globals(state)["soundManager"] = ScriptRef<ScriptSoundManager>(&manager);
}

} // namespace qm

/*
 * Links a sound's script object to its owner and makes references carrying the owner's display
 * name.
 */
#include "audio/SoundScript.h"

#include "audio/Sound.h"
#include "script/ScriptObjectPush.h"

namespace qm {

SoundScript::SoundScript(Sound& owner) : owner(owner) {}

ScriptObjectRef SoundScript::ref()
{
    return makeScriptObjectRef(this, kTypeName, owner.displayName());
}

} // namespace qm

#pragma once

#include "core/fade/BlenderHeader.h"
#include "script/ScriptEvents.h"
#include "script/ScriptReferable.h"
#include "script/ScriptObjectRef.h"

#include <cstdint>

namespace qm {

class Sound;

// The script face of one sound (script class "Sound"): its event slots and the fade
// envelope "blend". Owned by the sound; scripts hold it by handle only, so a call after
// the sound is deleted is refused.
class SoundScript : public ScriptReferable<SoundScript> {
public:
    static constexpr const char* kClassName = "Sound";
    // The run-time type name event messages give.
    static constexpr const char* kTypeName = "struct SoundScript";

    explicit SoundScript(Sound& owner);

    bool setEvent(int32_t slot, const char* name) { return events.set(slot, name, ref()); }
    const std::string& getEvent(int32_t slot) const { return events.get(slot); }
    ScriptObjectRef ref();

    Sound& owner;
    ScriptEvents events;
    BlenderHeader blend;
};

} // namespace qm

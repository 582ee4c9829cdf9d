#pragma once

#include "input/InputScript.h"
#include "platform/input/Guid.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

namespace input {
class ScriptedInput;
}

// Plays an input file into the scripted input backend: its set-up lines before the
// devices open, then each frame's events at the start of that frame. Typed text goes to
// the character path. Game-loop thread only.
class InputScriptPlayer {
public:
    using TextSink = std::function<void(std::u16string_view)>;

    InputScriptPlayer(input::ScriptedInput& system, InputScript script);

    // The set-up lines; false with the line in error when an event names a joystick that
    // was not attached.
    bool setUp(std::string& error);
    // Sends the events of this frame (and any of earlier frames not yet sent).
    void play(uint32_t frame);
    void setTextSink(TextSink sink) { textSink_ = std::move(sink); }
    bool finished() const { return next_ == script_.events.size(); }

private:
    void send(const InputScript::Entry& e);

    input::ScriptedInput& system_;
    InputScript script_;
    std::vector<input::Guid> joysticks_;
    size_t next_ = 0;
    TextSink textSink_;
};

// UTF-8 as UTF-16 units; a malformed sequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

} // namespace qm

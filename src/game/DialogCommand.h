#pragma once

#include "game/KzDialogCommandData.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class AnimationSequence;
class CameraCommandList;
class DataStream;
class StreamReader;
class StreamWriter;

// One timed command of a dialog phrase: its kind, when it runs, the alias or object it
// acts on and its payload.
struct DialogCommand {
    enum Type : uint32_t {
        DC_INVALID = 0,
        DC_CAMERA = 1,
        DC_VOICE = 2,
        DC_ANIM = 3,
        DC_FACE = 4,
        DC_TELEPORT = 5,
        DC_HIDE = 6,
        DC_SHOW = 7,
        DC_SCRIPT = 8,
        DC_LOOK = 9,
        DC_SOUND = 10,
        DC_PLAY = 11,
        DC_STOP = 12,
        DC_RESET = 13,
        DC_TYPE_COUNT = 14,
        DC_DONE = 15, // a player's working copy that has run
    };
    // A player's working copy of a voice or sound that is still being watched.
    static constexpr float kRunning = -1000.0f;
    static constexpr size_t kNameMax = 127;
    // Smallest stored command: delay, empty object name, type, data block without payload.
    static constexpr uint64_t kMinStoredSize = 18;

    uint32_t type = DC_INVALID;
    float delay = 0.0f; // seconds after the phrase start
    std::string object; // at most 127 characters; may be empty
    std::unique_ptr<KzDialogCommandData> data;

    DialogCommand() = default;
    // The copy has a payload of its own (a payload copy of another kind is dropped).
    DialogCommand(const DialogCommand& other);
    DialogCommand& operator=(const DialogCommand& other);
    DialogCommand(DialogCommand&&) noexcept = default;
    DialogCommand& operator=(DialogCommand&&) noexcept = default;
    ~DialogCommand();

    // The payload when it is of that kind, else null.
    const CameraCommandList* cameraList() const;
    const AnimationSequence* sequence() const;
    // The text of a string payload ("" when it holds none), null for other payloads.
    const char* text() const;
    // Releases and deletes the payload.
    void releaseData();

    // delay, u16 object name, type, data block. An object name over 127 characters or a
    // failing payload fails the write.
    void write(StreamWriter& out) const;
    // Fails the reader on a bad length, data block magic or payload.
    void read(StreamReader& in);
};

// The command's name in log lines ("camera", "voice", ...); "-- invalid command --" for
// type 0, "done" for 15 and "unknown" for the rest.
const char* dialogCommandName(uint32_t type);
// The type of a command name; DC_INVALID when there is none.
uint32_t dialogCommandType(std::string_view name);

} // namespace qm

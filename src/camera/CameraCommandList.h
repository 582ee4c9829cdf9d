#pragma once

#include "camera/CameraCommand.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;

// Shots compiled from a camera command text, played by a scene camera's blender stack.
// Dialog data and save games keep them in the stream form: magic, count, records.
class CameraCommandList {
public:
    static constexpr uint32_t kMagic = 0xa07b1f0f;

    // Appends one command per shot. An empty text or a syntax error logs and returns false;
    // shots compiled earlier into the list stay.
    bool compile(std::string_view text);
    // Bytes written, or the first negative result.
    int32_t write(DataStream& stream) const;
    // A wrong magic gives -1 and leaves the list as it was; a count beyond the bytes left
    // fails the read.
    int32_t read(DataStream& stream);

    const std::vector<CameraCommand>& commands() const { return commands_; }
    size_t count() const { return commands_.size(); }
    bool empty() const { return commands_.empty(); }
    void clear() { commands_.clear(); }

private:
    std::vector<CameraCommand> commands_;
};

} // namespace qm

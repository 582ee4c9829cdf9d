#pragma once

#include <cstdint>

namespace qm {

class MemoryStream;

// Where the sound system finds its ".ogg" files: by resource kind (the channel's key) and
// name without extension. Called under the sound lock, from either thread.
class SoundFiles {
public:
    virtual ~SoundFiles() = default;

    virtual bool exists(const char* kind, const char* name) = 0;
    virtual uint32_t countWithPrefix(const char* kind, const char* prefix) = 0;
    // The whole file into out, positioned at 0.
    virtual bool load(const char* kind, const char* name, MemoryStream& out) = 0;
};

} // namespace qm

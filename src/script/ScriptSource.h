#pragma once

#include "core/stream/MemoryStream.h"

#include <string>

namespace qm {

// One Lua source of the data packages; its text is held only while it loads.
struct ScriptSource {
    static constexpr size_t kNameLimit = 126;

    bool consumed = false;
    MemoryStream stream;
    std::string name;
};

} // namespace qm

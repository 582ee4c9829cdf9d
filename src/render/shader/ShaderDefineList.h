#pragma once

#include "core/log/Log.h"

#include <string>
#include <vector>

namespace qm {

// The preprocessor definitions that describe the shader variant being loaded. Names are
// constant strings and are not copied; values are formatted into buffers of their own.
class ShaderDefineList {
public:
    static constexpr int kValueSize = 2048;

    struct Define {
        const char* name = nullptr;
        bool hasValue = false;
        std::string value;
    };

    // Appends one definition; a null format gives a definition without a value.
    void add(const char* name, const char* format = nullptr, ...) QM_PRINTF(3, 4);
    void clear() { defines_.clear(); }
    // One "#define" line per definition through the info channel.
    void log() const;

    const std::vector<Define>& defines() const { return defines_; }
    // The value of a definition, or null when the name is not defined.
    const Define* find(std::string_view name) const;

private:
    std::vector<Define> defines_;
};

} // namespace qm

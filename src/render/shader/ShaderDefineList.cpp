/*
 * Collects named definitions in order, to be logged or looked up.
 */
#include "render/shader/ShaderDefineList.h"

#include <cstdarg>
#include <cstdio>

namespace qm {

void ShaderDefineList::add(const char* name, const char* format, ...)
{
    Define define;
    define.name = name;
    if (format) {
        char buffer[kValueSize];
        va_list args;
        va_start(args, format);
        // Longer values are cut to kValueSize - 1 characters, with the terminator always written.
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        define.hasValue = true;
        define.value = buffer;
    }
    defines_.push_back(std::move(define));
}

void ShaderDefineList::log() const
{
    for (const Define& d : defines_) {
        if (d.hasValue)
            Log::info("#define %s %s", d.name, d.value.c_str());
        else
            Log::info("#define %s", d.name);
    }
}

const ShaderDefineList::Define* ShaderDefineList::find(std::string_view name) const
{
    // Compares the text, not the pointers. With duplicate names the first one added wins, and the
    // result is valid only until the list next changes.
    for (const Define& d : defines_)
        if (name == d.name)
            return &d;
    return nullptr;
}

} // namespace qm

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qm {

// Copies a text of at most 127 bytes. Short texts (most handler names and
// arguments) are copied with a few fixed-size moves; longer ones go through the
// C library, since left to itself the compiler expands copies it knows to be
// short into a string instruction whose start-up cost doubles the price of a
// queued script call.
inline void copyScriptText(char* to, const char* from, size_t length)
{
    if (length >= 8 && length <= 16) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + length - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + length - 8, &tail, 8);
    } else if (length >= 4 && length < 8) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + length - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + length - 4, &tail, 4);
    } else if (length < 4) {
        for (size_t i = 0; i < length; ++i)
            to[i] = from[i];
    } else {
#if defined(__GNUC__)
        asm("" : "+r"(length));
#endif
        std::memcpy(to, from, length);
    }
}

} // namespace qm

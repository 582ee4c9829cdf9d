#pragma once

#include <cstring>

namespace qm {

// Four floats worked side by side. Code that keeps each lane to the operations and order
// its scalar form uses gives the same floats as that form.
using Lanes = float __attribute__((vector_size(16)));

// The four floats at `from`, at any alignment.
inline Lanes lanesAt(const void* from)
{
    Lanes out;
    std::memcpy(&out, from, sizeof out);
    return out;
}

inline Lanes splat(float x)
{
    return Lanes{x, x, x, x};
}

} // namespace qm

#pragma once

#include <cstdint>

namespace qm::phys {

// Where the SDK sends its errors and asserts.
class OutputStream {
public:
    enum class AssertResponse : std::int32_t { Continue = 0, Ignore = 1, Breakpoint = 2 };

    virtual ~OutputStream() = default;
    virtual void reportError(std::int32_t code, const char* message, const char* file, int line) = 0;
    virtual AssertResponse reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

} // namespace qm::phys

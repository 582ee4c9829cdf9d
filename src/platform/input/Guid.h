#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qm::input {

// A 16-byte identifier of a device instance or product.
struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    bool operator==(const Guid&) const = default;
    auto operator<=>(const Guid&) const = default;
    bool isNull() const { return *this == Guid{}; }
    // A four-letter tag, a 32-bit number and eight more bytes, for identifiers we make ourselves.
    static Guid make(const char (&tag)[5], std::uint32_t number, const std::uint8_t* tail = nullptr);
    // Lower-case hex, 32 digits.
    std::string text() const;
};

} // namespace qm::input

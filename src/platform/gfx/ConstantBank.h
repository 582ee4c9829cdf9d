#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/Result.h"

namespace qm::gfx {

// A bank of shader constant registers of `width` values each. Every change takes a new serial
// number, so a consumer that remembers the serial it last saw sends only what changed since.
template <typename T>
class ConstantBank {
public:
    ConstantBank(std::uint32_t registers, std::uint32_t width)
        : width_(width), values_(std::size_t{registers} * width), changed_(registers, 1)
    {
    }

    Result set(std::uint32_t start, const T* data, std::uint32_t count);
    Result get(std::uint32_t start, T* data, std::uint32_t count) const;
    void clear();
    std::uint32_t width() const { return width_; }
    std::uint32_t registers() const { return static_cast<std::uint32_t>(changed_.size()); }
    const T* data() const { return values_.data(); }

    // The serial of the latest change (at least 1), and of the latest change of one register.
    std::uint64_t serial() const { return serial_; }
    std::uint64_t changedAt(std::uint32_t reg) const { return changed_[reg]; }

private:
    bool fits(std::uint32_t start, std::uint32_t count) const;

    std::uint32_t width_;
    std::vector<T> values_;
    std::vector<std::uint64_t> changed_;
    std::uint64_t serial_ = 1;
};

struct ShaderConstants {
    ShaderConstants(std::uint32_t floatRegisters) : floats(floatRegisters, 4), ints(16, 4), bools(16, 1) {}
    void clear();

    ConstantBank<float> floats;
    ConstantBank<std::int32_t> ints;
    ConstantBank<std::int32_t> bools;
};

} // namespace qm::gfx

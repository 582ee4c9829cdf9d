#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/Result.h"

namespace qm::gfx {

// A bank of shader constant registers of `width` values each.
template <typename T>
class ConstantBank {
public:
    ConstantBank(std::uint32_t registers, std::uint32_t width) : width_(width), values_(std::size_t{registers} * width) {}

    Result set(std::uint32_t start, const T* data, std::uint32_t count);
    Result get(std::uint32_t start, T* data, std::uint32_t count) const;
    void clear() { std::fill(values_.begin(), values_.end(), T{}); }
    std::uint32_t width() const { return width_; }

private:
    bool fits(std::uint32_t start, std::uint32_t count) const;

    std::uint32_t width_;
    std::vector<T> values_;
};

struct ShaderConstants {
    ShaderConstants(std::uint32_t floatRegisters) : floats(floatRegisters, 4), ints(16, 4), bools(16, 1) {}
    void clear();

    ConstantBank<float> floats;
    ConstantBank<std::int32_t> ints;
    ConstantBank<std::int32_t> bools;
};

} // namespace qm::gfx

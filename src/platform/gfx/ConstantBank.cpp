/*
 * Stores shader constants in a flat array and stamps each changed register with a serial.
 */
#include "platform/gfx/ConstantBank.h"

namespace qm::gfx {

template <typename T>
bool ConstantBank<T>::fits(std::uint32_t start, std::uint32_t count) const
{
    const std::uint64_t registers = values_.size() / width_;
    // The sum is taken in 64 bits: in 32, start 0xFFFFFFFF with count 2 would wrap to 1 and pass.
    return std::uint64_t{start} + count <= registers;
}

template <typename T>
Result ConstantBank<T>::set(std::uint32_t start, const T* data, std::uint32_t count)
{
    if (!data || !fits(start, count))
        return Result::InvalidCall;
    auto first = values_.begin() + std::size_t{start} * width_;
    // Writing equal values keeps the serial, so consumers resend nothing; one differing value
    // stamps the whole range.
    if (!std::equal(data, data + std::size_t{count} * width_, first)) {
        std::copy(data, data + std::size_t{count} * width_, first);
        ++serial_;
        std::fill(changed_.begin() + start, changed_.begin() + start + count, serial_);
    }
    return Result::Ok;
}

template <typename T>
void ConstantBank<T>::clear()
{
    std::fill(values_.begin(), values_.end(), T{});
    // The serial moves on rather than restarting, so consumers notice the clear.
    ++serial_;
    std::fill(changed_.begin(), changed_.end(), serial_);
}

template <typename T>
Result ConstantBank<T>::get(std::uint32_t start, T* data, std::uint32_t count) const
{
    if (!data || !fits(start, count))
        return Result::InvalidCall;
    auto first = values_.begin() + std::size_t{start} * width_;
    std::copy(first, first + std::size_t{count} * width_, data);
    return Result::Ok;
}

// The member bodies live here, so another element type needs its own instantiation.
template class ConstantBank<float>;
template class ConstantBank<std::int32_t>;

void ShaderConstants::clear()
{
    floats.clear();
    ints.clear();
    bools.clear();
}

} // namespace qm::gfx

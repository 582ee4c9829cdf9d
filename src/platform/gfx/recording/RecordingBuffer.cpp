#include "platform/gfx/recording/RecordingBuffer.h"

#include <algorithm>

#include "platform/gfx/recording/CallFormat.h"

namespace qm::gfx {

using namespace callformat;

namespace {

// Discarded contents are undefined on a real device: fill them so that stale reads show.
constexpr std::uint8_t kDiscardedByte = 0xCD;

} // namespace

template <typename Interface>
RecordingBuffer<Interface>::RecordingBuffer(std::shared_ptr<RecordingCore> core, std::string id, Accounting accounting,
                                            const BufferDesc& desc)
    : RecordedObject(std::move(core), std::move(id), accounting), desc_(desc), bytes_(desc.size, 0),
      dirtyEnd_(desc.size)
{
}

template <typename Interface>
Result RecordingBuffer<Interface>::lockQuiet(std::uint32_t offset, std::uint32_t size, void*& data, std::uint32_t flags)
{
    if (core().takeStillDrawing())
        return Result::WasStillDrawing;
    if (locked_ || offset > desc_.size || size > desc_.size - offset)
        return Result::InvalidCall;
    // A size of 0 locks the rest of the buffer.
    const std::uint32_t end = size == 0 ? desc_.size : offset + size;
    if ((flags & lock::Discard) && (desc_.usage & usage::Dynamic)) {
        // Only what was locked since the last discard can hold anything but the fill.
        if (dirtyBegin_ < dirtyEnd_)
            std::fill(bytes_.begin() + dirtyBegin_, bytes_.begin() + dirtyEnd_, kDiscardedByte);
        dirtyBegin_ = offset;
        dirtyEnd_ = end;
    } else {
        // Wider than what was locked at worst, which only fills more.
        dirtyBegin_ = std::min(dirtyBegin_, offset);
        dirtyEnd_ = std::max(dirtyEnd_, end);
    }
    locked_ = true;
    data = bytes_.data() + offset;
    return Result::Ok;
}

template <typename Interface>
Result RecordingBuffer<Interface>::lock(std::uint32_t offset, std::uint32_t size, void*& data, std::uint32_t flags)
{
    return recordCall(call("lock", num(offset), num(size), hex(flags)), lockQuiet(offset, size, data, flags));
}

template <typename Interface>
Result RecordingBuffer<Interface>::unlock()
{
    const Result r = locked_ ? Result::Ok : Result::InvalidCall;
    locked_ = false;
    return recordCall("unlock()", r);
}

template <typename Interface>
BufferDesc RecordingBuffer<Interface>::desc() const
{
    recordCall("desc()");
    return desc_;
}

template class RecordingBuffer<VertexBuffer>;
template class RecordingBuffer<IndexBuffer>;

} // namespace qm::gfx

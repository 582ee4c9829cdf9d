#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/sound/Buffer.h"
#include "platform/sound/Records.h"
#include "platform/sound/Result.h"

namespace qm::sound {

class Output;

// The sound device: capabilities, the cooperative level, buffer creation. All its buffers are
// software buffers mixed by our own mixer into the device's output. Buffers keep the mixer
// alive after the device is gone, but nothing is heard from them then. Any thread; in the
// engine the main thread makes these calls.
class Device {
public:
    virtual ~Device() = default;

    // INVALIDPARAM unless out.size is 96.
    virtual Result getCaps(DeviceCaps& out) = 0;
    // `window` is the main window (any non-null handle); level:: values.
    virtual Result setCooperativeLevel(const void* window, std::uint32_t level) = 0;
    virtual Result createBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>& out) = 0;
};

// A device on the default output of the given backend ("sdl" real, "memory" test); NODRIVER
// when the output cannot be opened, INVALIDPARAM for an unknown name.
Result createDevice(std::string_view backend, std::unique_ptr<Device>& out);
// A device on an output the caller made (a test keeps a pointer to its MemoryOutput).
Result createDevice(std::unique_ptr<Output> output, std::unique_ptr<Device>& out);

} // namespace qm::sound

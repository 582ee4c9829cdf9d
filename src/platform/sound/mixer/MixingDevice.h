#pragma once

#include <memory>

#include "platform/sound/Device.h"
#include "platform/sound/Output.h"
#include "platform/sound/mixer/Mixer.h"

namespace qm::sound {

// A device whose buffers are voices of one mixer feeding one output. Each call takes the
// mixer's lock (any thread).
class MixingDevice final : public Device {
public:
    MixingDevice(std::shared_ptr<Mixer> mixer, std::unique_ptr<Output> output);
    ~MixingDevice() override;

    Result getCaps(DeviceCaps& out) override;
    Result setCooperativeLevel(const void* window, std::uint32_t level) override;
    Result createBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>& out) override;

private:
    std::shared_ptr<Mixer> mixer_;
    // Declared last: it stops taking frames before the device lets the mixer go.
    std::unique_ptr<Output> output_;
};

} // namespace qm::sound

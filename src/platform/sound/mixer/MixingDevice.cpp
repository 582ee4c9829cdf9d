/*
 * Builds a device from an output and a mixer, and creates the buffers that share that mixer.
 * createDevice opens the output, makes a mixer at its rate, starts the output on it and hands both
 * to the device. Calls on the device then lock the mixer and ask its hook before they check their
 * arguments.
 */
#include "platform/sound/mixer/MixingDevice.h"

#include <string>

#include "platform/sound/mixer/PrimaryBuffer.h"
#include "platform/sound/mixer/SecondaryBuffer.h"
#include "platform/sound/mixer/Validation.h"

namespace qm::sound {

MixingDevice::MixingDevice(std::shared_ptr<Mixer> mixer, std::unique_ptr<Output> output)
    : mixer_(std::move(mixer)), output_(std::move(output))
{
}

MixingDevice::~MixingDevice()
{
    output_.reset();
}

Result MixingDevice::getCaps(DeviceCaps& out)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check("device.getCaps"); failed(r)) {
        return r;
    }
    // The caller fills in size before the call; a wrong one leaves out untouched.
    if (out.size != 96) {
        return Result::InvalidParam;
    }
    out = output_->caps();
    return Result::Ok;
}

Result MixingDevice::setCooperativeLevel(const void* window, std::uint32_t level)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check([&] { return "device.setCooperativeLevel " + std::to_string(level); }); failed(r)) {
        return r;
    }
    // A range test, so it relies on Normal being the lowest level and WritePrimary the highest.
    if (window == nullptr || level < level::Normal || level > level::WritePrimary) {
        return Result::InvalidParam;
    }
    mixer_->level = level;
    return Result::Ok;
}

Result MixingDevice::createBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>& out)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check([&] {
            return "device.createBuffer " + std::to_string(desc.flags) + " " + std::to_string(desc.bufferBytes);
        });
        failed(r)) {
        return r;
    }
    if ((desc.flags & bufcaps::PrimaryBuffer) != 0) {
        Result r = checkPrimaryDesc(desc);
        if (succeeded(r)) {
            out = std::make_unique<PrimaryBuffer>(mixer_, desc.flags);
        }
        return r;
    }
    Result r = checkSecondaryDesc(desc);
    if (succeeded(r)) {
        // The description is checked first because its format is dereferenced here; addVoice needs
        // the lock held above.
        out = std::make_unique<SecondaryBuffer>(mixer_, mixer_->addVoice(desc.flags, *desc.format, desc.bufferBytes));
    }
    return r;
}

Result createDevice(std::unique_ptr<Output> output, std::unique_ptr<Device>& out)
{
    if (!output) {
        return Result::InvalidParam;
    }
    // The rate is asked for only once open has succeeded.
    if (Result r = output->open(); failed(r)) {
        return r;
    }
    auto mixer = std::make_shared<Mixer>(output->rate());
    // Must come before the next line, which moves both pointers away.
    output->start(mixer);
    out = std::make_unique<MixingDevice>(std::move(mixer), std::move(output));
    return Result::Ok;
}

Result createDevice(std::string_view backend, std::unique_ptr<Device>& out)
{
    std::unique_ptr<Output> output = createOutput(backend);
    return output ? createDevice(std::move(output), out) : Result::InvalidParam;
}

} // namespace qm::sound

/*
 * Checks wave formats, buffer descriptions, listener and 3D parameters, and answers with a Result
 * code or a bool. The functions keep no state and change nothing they are given.
 * checkSecondaryDesc makes tests of its own before and after its call to checkFormat and passes a
 * failure from there on unchanged, while the two small helpers at the top serve the listener and
 * 3D checks.
 */
#include "platform/sound/mixer/Validation.h"

#include <cmath>

namespace qm::sound {

namespace {

bool inFactorRange(float f)
{
    // A NaN fails both comparisons, so it is refused along with the infinities.
    return f >= 0.0f && f <= 10.0f;
}

bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

Result checkFormat(const WaveFormat& format)
{
    if (format.formatTag != WaveFormatPcm || (format.channels != 1 && format.channels != 2) ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
        return Result::BadFormat;
    }
    if (format.samplesPerSec < FrequencyMin || format.samplesPerSec > FrequencyMax) {
        return Result::BadFormat;
    }
    // Block align and byte rate must agree with the other fields: 16-bit stereo at 44100 Hz needs
    // 4 and 176400. A mismatch answers InvalidParam rather than BadFormat.
    const WaveFormat derived = pcmFormat(format.channels, format.samplesPerSec, format.bitsPerSample);
    if (format.blockAlign != derived.blockAlign || format.avgBytesPerSec != derived.avgBytesPerSec) {
        return Result::InvalidParam;
    }
    return Result::Ok;
}

Result checkSecondaryDesc(const BufferDesc& desc)
{
    const std::uint32_t both = bufcaps::LocHardware | bufcaps::LocSoftware;
    // The null test on the format has to come first, since the tests below read through the
    // pointer.
    if (desc.size != 36 || !desc.format || (desc.flags & both) == both) {
        return Result::InvalidParam;
    }
    if ((desc.flags & bufcaps::Ctrl3D) != 0 &&
        ((desc.flags & bufcaps::CtrlPan) != 0 || desc.format->channels != 1)) {
        return Result::InvalidParam;
    }
    if (desc.bufferBytes < BufferSizeMin || desc.bufferBytes > BufferSizeMax) {
        return Result::InvalidParam;
    }
    if (Result r = checkFormat(*desc.format); failed(r)) {
        return r;
    }
    // Leaves room for at least one whole frame; Voice::writeCursor takes a remainder by the frame
    // count.
    if (desc.bufferBytes < desc.format->blockAlign) {
        return Result::InvalidParam;
    }
    // Every buffer is mixed in software.
    return (desc.flags & bufcaps::LocHardware) != 0 ? Result::Unsupported : Result::Ok;
}

Result checkPrimaryDesc(const BufferDesc& desc)
{
    if (desc.size != 36 || desc.format || desc.bufferBytes != 0) {
        return Result::InvalidParam;
    }
    return Result::Ok;
}

Result checkListener(const ListenerParameters& params)
{
    if (params.size != 64 || !inFactorRange(params.rolloffFactor) || !inFactorRange(params.dopplerFactor) ||
        !(params.distanceFactor > 0.0f) || !std::isfinite(params.distanceFactor) || !finite(params.position) ||
        !finite(params.velocity) || !finite(params.orientFront) || !finite(params.orientTop)) {
        return Result::InvalidParam;
    }
    return Result::Ok;
}

Result checkParameters3D(const BufferParameters3D& params)
{
    // The form !(x > 0) also refuses a NaN distance, which x <= 0 would let pass.
    if (params.size != 64 || params.mode > mode3d::Disable || !(params.minDistance > 0.0f) ||
        !(params.maxDistance > 0.0f) || params.insideConeAngle > 360 || params.outsideConeAngle > 360 ||
        params.coneOutsideVolume < VolumeMin || params.coneOutsideVolume > VolumeMax || !finite(params.position) ||
        !finite(params.velocity) || !finite(params.coneOrientation) || !std::isfinite(params.minDistance)) {
        return Result::InvalidParam;
    }
    return Result::Ok;
}

bool validApply(std::uint32_t apply)
{
    return apply == apply::Immediate || apply == apply::Deferred;
}

} // namespace qm::sound

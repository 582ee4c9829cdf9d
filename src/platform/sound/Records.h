#pragma once

#include <cstdint>
#include <optional>

#include "platform/sound/Constants.h"

namespace qm::sound {

// The format of PCM sound data (18 bytes where stored).
struct WaveFormat {
    std::uint16_t formatTag = WaveFormatPcm;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
    bool operator==(const WaveFormat&) const = default;
};

// PCM format with block align and byte rate derived from the rest.
WaveFormat pcmFormat(std::uint16_t channels, std::uint32_t samplesPerSec, std::uint16_t bitsPerSample);

// How a 3D buffer is rendered. Our mixer renders both as plain stereo panning.
enum class Algorithm3D : std::uint32_t {
    Default = 0,
    NoVirtualization = 1,
};

// A buffer to create (36 bytes where stored). A primary buffer has no size and no format.
struct BufferDesc {
    std::uint32_t size = 36;
    std::uint32_t flags = 0;
    std::uint32_t bufferBytes = 0;
    std::optional<WaveFormat> format;
    Algorithm3D algorithm3D = Algorithm3D::Default;
};

// What the device can do (96 bytes where stored).
struct DeviceCaps {
    std::uint32_t size = 96;
    std::uint32_t flags = 0;
    std::uint32_t minSecondarySampleRate = 0;
    std::uint32_t maxSecondarySampleRate = 0;
    std::uint32_t primaryBuffers = 0;
    std::uint32_t maxHwMixingAllBuffers = 0;
    std::uint32_t maxHwMixingStaticBuffers = 0;
    std::uint32_t maxHwMixingStreamingBuffers = 0;
    std::uint32_t freeHwMixingAllBuffers = 0;
    std::uint32_t freeHwMixingStaticBuffers = 0;
    std::uint32_t freeHwMixingStreamingBuffers = 0;
    std::uint32_t maxHw3DAllBuffers = 0;
    std::uint32_t maxHw3DStaticBuffers = 0;
    std::uint32_t maxHw3DStreamingBuffers = 0;
    std::uint32_t freeHw3DAllBuffers = 0;
    std::uint32_t freeHw3DStaticBuffers = 0;
    std::uint32_t freeHw3DStreamingBuffers = 0;
    std::uint32_t totalHwMemBytes = 0;
    std::uint32_t freeHwMemBytes = 0;
    std::uint32_t maxContigFreeHwMemBytes = 0;
    std::uint32_t unlockTransferRateHwBuffers = 0;
    std::uint32_t playCpuOverheadSwBuffers = 0;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    bool operator==(const DeviceCaps&) const = default;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Vector3&) const = default;
};

// The listener's 3D parameters (64 bytes where stored). Distances are in world units;
// distanceFactor is metres per unit.
struct ListenerParameters {
    std::uint32_t size = 64;
    Vector3 position;
    Vector3 velocity;
    Vector3 orientFront{0.0f, 0.0f, 1.0f};
    Vector3 orientTop{0.0f, 1.0f, 0.0f};
    float distanceFactor = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
    bool operator==(const ListenerParameters&) const = default;
};

// One 3D buffer's parameters (64 bytes where stored). Cone angles are in degrees, the cone's
// outside volume in hundredths of a decibel.
struct BufferParameters3D {
    std::uint32_t size = 64;
    Vector3 position;
    Vector3 velocity;
    std::uint32_t insideConeAngle = 360;
    std::uint32_t outsideConeAngle = 360;
    Vector3 coneOrientation{0.0f, 0.0f, 1.0f};
    std::int32_t coneOutsideVolume = 0;
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
    std::uint32_t mode = mode3d::Normal;
    bool operator==(const BufferParameters3D&) const = default;
};

} // namespace qm::sound

#pragma once

#include <cstdint>

// The numeric values of the sound interface's flags and limits, as the engine stores and
// compares them.
namespace qm::sound {

// Cooperative levels.
namespace level {
constexpr std::uint32_t Normal = 1;
constexpr std::uint32_t Priority = 2;
constexpr std::uint32_t Exclusive = 3;
constexpr std::uint32_t WritePrimary = 4;
} // namespace level

// Buffer description flags.
namespace bufcaps {
constexpr std::uint32_t PrimaryBuffer = 0x1;
constexpr std::uint32_t Static = 0x2;
constexpr std::uint32_t LocHardware = 0x4;
constexpr std::uint32_t LocSoftware = 0x8;
constexpr std::uint32_t Ctrl3D = 0x10;
constexpr std::uint32_t CtrlFrequency = 0x20;
constexpr std::uint32_t CtrlPan = 0x40;
constexpr std::uint32_t CtrlVolume = 0x80;
constexpr std::uint32_t CtrlPositionNotify = 0x100;
constexpr std::uint32_t CtrlFx = 0x200;
constexpr std::uint32_t StickyFocus = 0x4000;
constexpr std::uint32_t GlobalFocus = 0x8000;
constexpr std::uint32_t GetCurrentPosition2 = 0x10000;
constexpr std::uint32_t Mute3DAtMaxDistance = 0x20000;
constexpr std::uint32_t LocDefer = 0x40000;
} // namespace bufcaps

// Play flags.
namespace play {
constexpr std::uint32_t Looping = 0x1;
} // namespace play

// Buffer status bits.
namespace status {
constexpr std::uint32_t Playing = 0x1;
constexpr std::uint32_t BufferLost = 0x2;
constexpr std::uint32_t Looping = 0x4;
constexpr std::uint32_t LocHardware = 0x8;
constexpr std::uint32_t LocSoftware = 0x10;
constexpr std::uint32_t Terminated = 0x20;
} // namespace status

// Lock flags.
namespace lockflags {
constexpr std::uint32_t FromWriteCursor = 0x1;
constexpr std::uint32_t EntireBuffer = 0x2;
} // namespace lockflags

// Device capability bits (DeviceCaps::flags).
namespace devcaps {
constexpr std::uint32_t PrimaryMono = 0x1;
constexpr std::uint32_t PrimaryStereo = 0x2;
constexpr std::uint32_t Primary8Bit = 0x4;
constexpr std::uint32_t Primary16Bit = 0x8;
constexpr std::uint32_t ContinuousRate = 0x10;
constexpr std::uint32_t EmulDriver = 0x20;
constexpr std::uint32_t Certified = 0x40;
constexpr std::uint32_t SecondaryMono = 0x100;
constexpr std::uint32_t SecondaryStereo = 0x200;
constexpr std::uint32_t Secondary8Bit = 0x400;
constexpr std::uint32_t Secondary16Bit = 0x800;
} // namespace devcaps

// Volume in hundredths of a decibel, pan and frequency limits.
constexpr std::int32_t VolumeMin = -10000;
constexpr std::int32_t VolumeMax = 0;
constexpr std::int32_t PanLeft = -10000;
constexpr std::int32_t PanCenter = 0;
constexpr std::int32_t PanRight = 10000;
constexpr std::uint32_t FrequencyOriginal = 0;
constexpr std::uint32_t FrequencyMin = 100;
constexpr std::uint32_t FrequencyMax = 200000;
constexpr std::uint32_t BufferSizeMin = 4;
constexpr std::uint32_t BufferSizeMax = 0x0FFFFFFF;

// When 3D parameters take effect.
namespace apply {
constexpr std::uint32_t Immediate = 0;
constexpr std::uint32_t Deferred = 1;
} // namespace apply

// 3D processing modes of a buffer.
namespace mode3d {
constexpr std::uint32_t Normal = 0;
constexpr std::uint32_t HeadRelative = 1;
constexpr std::uint32_t Disable = 2;
} // namespace mode3d

constexpr std::uint16_t WaveFormatPcm = 1;

} // namespace qm::sound

#pragma once

#include <cstdint>

namespace qm::input {

// Results of device calls, with the numeric values the engine compares and logs.
enum class Result : std::uint32_t {
    Ok = 0,
    NoEffect = 1, // also "buffer overflowed": the same success value
    SettingsNotSaved = 0x0000000B,
    WriteProtect = 0x00000013,
    Unsupported = 0x80004001,
    NoInterface = 0x80004002,
    InvalidPointer = 0x80004003,
    Generic = 0x80004005,
    DeviceNotRegistered = 0x80040154,
    NotBuffered = 0x80040207,
    Unplugged = 0x80040209,
    OtherAppHasPriority = 0x80070005,
    NotAcquired = 0x8007000C,
    OutOfMemory = 0x8007000E,
    NotInitialized = 0x80070015,
    InputLost = 0x8007001E,
    InvalidParam = 0x80070057,
    Acquired = 0x800700AA,
    OldVersion = 0x8007047E,
    BetaVersion = 0x80070481,
};

constexpr Result BufferOverflow = Result::NoEffect;

inline bool failed(Result r)
{
    return (static_cast<std::uint32_t>(r) & 0x80000000u) != 0;
}

inline bool succeeded(Result r)
{
    return !failed(r);
}

// Short upper-case name for transcripts ("OK", "NOTACQUIRED"); "UNKNOWN" for other codes.
const char* resultName(Result r);

} // namespace qm::input

#pragma once

#include <cstdint>

namespace qm::sound {

// Result codes of sound calls, with the numeric values the engine compares and logs.
enum class Result : std::uint32_t {
    Ok = 0,
    NoVirtualization = 0x0878000A, // success: the buffer was made without 3D virtualisation
    Generic = 0x80004005,
    Unsupported = 0x80004001,
    NoInterface = 0x80004002,
    AccessDenied = 0x80070005,
    OutOfMemory = 0x8007000E,
    InvalidParam = 0x80070057,
    Allocated = 0x8878000A,
    ControlUnavail = 0x8878001E,
    InvalidCall = 0x88780032,
    PrioLevelNeeded = 0x88780046,
    BadFormat = 0x88780064,
    NoDriver = 0x88780078,
    AlreadyInitialized = 0x88780082,
    BufferLost = 0x88780096,
    OtherAppHasPrio = 0x887800A0,
    Uninitialized = 0x887800AA,
    BufferTooSmall = 0x887800B4,
};

inline bool failed(Result r)
{
    return (static_cast<std::uint32_t>(r) & 0x80000000u) != 0;
}

inline bool succeeded(Result r)
{
    return !failed(r);
}

// Short upper-case name for transcripts and logs ("OK", "BUFFERLOST"); "UNKNOWN" for other codes.
const char* resultName(Result r);

} // namespace qm::sound

#pragma once

#include <cstdint>

namespace qm::gfx {

// Result codes of device calls, with the numeric values the renderer compares and logs.
enum class Result : std::uint32_t {
    Ok = 0,
    Fail = 0x80004005,
    NotImplemented = 0x80004001,
    OutOfMemory = 0x8007000E,
    InvalidArg = 0x80070057,
    OutOfVideoMemory = 0x8876017C,
    WasStillDrawing = 0x8876021C,
    WrongTextureFormat = 0x88760818,
    UnsupportedColorOperation = 0x88760819,
    UnsupportedColorArg = 0x8876081A,
    UnsupportedAlphaOperation = 0x8876081B,
    UnsupportedAlphaArg = 0x8876081C,
    TooManyOperations = 0x8876081D,
    ConflictingTextureFilter = 0x8876081E,
    UnsupportedFactorValue = 0x8876081F,
    ConflictingRenderState = 0x88760821,
    UnsupportedTextureFilter = 0x88760822,
    ConflictingTexturePalette = 0x88760826,
    DriverInternalError = 0x88760827,
    NotFound = 0x88760866,
    MoreData = 0x88760867,
    DeviceLost = 0x88760868,
    DeviceNotReset = 0x88760869,
    NotAvailable = 0x8876086A,
    InvalidDevice = 0x8876086B,
    InvalidCall = 0x8876086C,
    DriverInvalidCall = 0x8876086D,
    InvalidData = 0x88760B59,
};

inline bool failed(Result r)
{
    return (static_cast<std::uint32_t>(r) & 0x80000000u) != 0;
}

inline bool succeeded(Result r)
{
    return !failed(r);
}

// Short upper-case name for transcripts ("OK", "INVALIDCALL"); "UNKNOWN" for other codes.
const char* resultName(Result r);

} // namespace qm::gfx

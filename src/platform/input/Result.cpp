/*
 * Maps result codes to the names used in transcripts, by a linear search of one table.
 */
#include "platform/input/Result.h"

#include <algorithm>
#include <iterator>

namespace qm::input {
namespace {

struct ResultRow {
    Result result;
    const char* name;
};

// Has a row for every enumerator of Result; one added without a row would print as UNKNOWN.
// BufferOverflow has the same value as NoEffect, so it prints as NOEFFECT and cannot have a name
// of its own.
constexpr ResultRow kResults[] = {
    {Result::Ok, "OK"},
    {Result::NoEffect, "NOEFFECT"},
    {Result::SettingsNotSaved, "SETTINGSNOTSAVED"},
    {Result::WriteProtect, "WRITEPROTECT"},
    {Result::Unsupported, "UNSUPPORTED"},
    {Result::NoInterface, "NOINTERFACE"},
    {Result::InvalidPointer, "INVALIDPOINTER"},
    {Result::Generic, "GENERIC"},
    {Result::DeviceNotRegistered, "DEVICENOTREG"},
    {Result::NotBuffered, "NOTBUFFERED"},
    {Result::Unplugged, "UNPLUGGED"},
    {Result::OtherAppHasPriority, "OTHERAPPHASPRIO"},
    {Result::NotAcquired, "NOTACQUIRED"},
    {Result::OutOfMemory, "OUTOFMEMORY"},
    {Result::NotInitialized, "NOTINITIALIZED"},
    {Result::InputLost, "INPUTLOST"},
    {Result::InvalidParam, "INVALIDPARAM"},
    {Result::Acquired, "ACQUIRED"},
    {Result::OldVersion, "OLDVERSION"},
    {Result::BetaVersion, "BETAVERSION"},
};

} // namespace

const char* resultName(Result r)
{
    // Both outcomes are string literals, so the caller may keep the pointer and must not free it.
    auto it = std::find_if(std::begin(kResults), std::end(kResults), [r](const ResultRow& row) { return row.result == r; });
    return it == std::end(kResults) ? "UNKNOWN" : it->name;
}

} // namespace qm::input

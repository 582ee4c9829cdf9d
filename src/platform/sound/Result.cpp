#include "platform/sound/Result.h"

#include <utility>

namespace qm::sound {

namespace {

constexpr std::pair<Result, const char*> names[] = {
    {Result::Ok, "OK"},
    {Result::NoVirtualization, "NO_VIRTUALIZATION"},
    {Result::Generic, "GENERIC"},
    {Result::Unsupported, "UNSUPPORTED"},
    {Result::NoInterface, "NOINTERFACE"},
    {Result::AccessDenied, "ACCESSDENIED"},
    {Result::OutOfMemory, "OUTOFMEMORY"},
    {Result::InvalidParam, "INVALIDPARAM"},
    {Result::Allocated, "ALLOCATED"},
    {Result::ControlUnavail, "CONTROLUNAVAIL"},
    {Result::InvalidCall, "INVALIDCALL"},
    {Result::PrioLevelNeeded, "PRIOLEVELNEEDED"},
    {Result::BadFormat, "BADFORMAT"},
    {Result::NoDriver, "NODRIVER"},
    {Result::AlreadyInitialized, "ALREADYINITIALIZED"},
    {Result::BufferLost, "BUFFERLOST"},
    {Result::OtherAppHasPrio, "OTHERAPPHASPRIO"},
    {Result::Uninitialized, "UNINITIALIZED"},
    {Result::BufferTooSmall, "BUFFERTOOSMALL"},
};

} // namespace

const char* resultName(Result r)
{
    for (const auto& [code, name] : names) {
        if (code == r) {
            return name;
        }
    }
    return "UNKNOWN";
}

} // namespace qm::sound

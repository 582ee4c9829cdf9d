/*
 * Hands out object ids, planned faults and default-pool video memory for a recording device and
 * the objects that share its core.
 */
#include "platform/gfx/recording/RecordingCore.h"

namespace qm::gfx {

RecordingCore::RecordingCore(std::shared_ptr<Transcript> transcript, std::uint64_t videoMemory)
    : transcript_(std::move(transcript)), videoMemory_(videoMemory)
{
}

std::string RecordingCore::newId(const std::string& prefix)
{
    // Each prefix counts on its own from 1: two calls with "vb" give vb1 and vb2, and a first
    // "tex" still gives tex1.
    return prefix + std::to_string(++idCounters_[prefix]);
}

Result RecordingCore::takeCreationFault()
{
    if (faults_.creationFailures == 0)
        return Result::Ok;
    --faults_.creationFailures;
    return faults_.creationFailure;
}

bool RecordingCore::takeStillDrawing()
{
    if (faults_.stillDrawing == 0)
        return false;
    --faults_.stillDrawing;
    return true;
}

Result RecordingCore::reserve(Pool pool, std::uint64_t bytes)
{
    if (pool != Pool::Default)
        return Result::Ok;
    // Compared by subtraction, so a huge size cannot wrap a sum and pass; a request for exactly
    // the free amount fits.
    if (bytes > videoMemory_ - videoMemoryUsed_)
        return Result::OutOfVideoMemory;
    videoMemoryUsed_ += bytes;
    ++defaultPoolCount_;
    return Result::Ok;
}

void RecordingCore::unreserve(Pool pool, std::uint64_t bytes)
{
    if (pool != Pool::Default)
        return;
    videoMemoryUsed_ -= bytes;
    --defaultPoolCount_;
}

} // namespace qm::gfx

/*
 * Makes the SDK for a named backend once the caller's version matches exactly, and tells through
 * `error` why none was made.
 */
#include "platform/physics/Sdk.h"
#include "platform/physics/bullet/BulletSdk.h"

namespace qm::phys {

namespace {

constexpr std::uint32_t kSdkVersion = 0x02070200;

} // namespace

std::unique_ptr<Sdk> createSdk(std::string_view backend, const SdkCreateParams& params, SdkCreateError& error)
{
    // Reset first, so that a code left from an earlier call does not outlast a success.
    error = SdkCreateError::None;
    if (params.version != kSdkVersion) {
        error = SdkCreateError::WrongVersion;
        return nullptr;
    }
    if (backend == "bullet")
        return std::make_unique<bullet::BulletSdk>(params.output);
    error = SdkCreateError::LibrariesNotFound;
    return nullptr;
}

} // namespace qm::phys

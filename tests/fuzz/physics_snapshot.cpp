// Physics snapshots: the bytes loaded as a snapshot, made into scenes of a Bullet SDK,
// each scene stepped once, then extracted and saved again.
#include "FuzzSupport.h"
#include "platform/physics/OutputStream.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"
#include "platform/physics/Snapshot.h"

#include <cstdint>
#include <span>

namespace {

// The output class keeps the SDK silent and lets it carry on after assertions. The input is parsed
// into a collection before any SDK exists, so refused bytes cost little. The collection then
// populates the SDK, its scenes are stepped, and the resulting state is extracted and saved under
// the same collection id.
class QuietOutput final : public qm::phys::OutputStream {
public:
    void reportError(std::int32_t, const char*, const char*, int) override {}
    AssertResponse reportAssertViolation(const char*, const char*, int) override
    {
        return AssertResponse::Continue;
    }
    void print(const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qm::phys;
    qm::fuzz::QuietLog log;
    if (size > 1 << 18)
        return 0;
    SnapshotCollection collection;
    if (!loadSnapshot(std::span<const std::uint8_t>(data, size), collection))
        return 0;
    QuietOutput output;
    SdkCreateError error;
    auto sdk = createSdk("bullet", {0x02070200, &output}, error);
    if (!sdk)
        return 0;
    SnapshotNotify notify;
    // The result isn't checked: the loop below steps whatever scenes the SDK holds afterwards,
    // possibly none.
    instantiateSnapshot(collection, *sdk, notify);
    for (Scene* scene : sdk->scenes()) {
        scene->simulate(0.0125f);
        scene->flushStream();
        scene->fetchResults(true);
    }
    // The saved bytes are dropped; the call is there to run the extract and save code on the
    // stepped state.
    saveSnapshot(extractSnapshot(*sdk, collection.id));
    return 0;
}

// Intersection volumes: volumes read one after another from the bytes, each tested
// against every other and written back.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/Intersection.h"

#include <cstdint>
#include <memory>
#include <vector>

// Reading stops at the first volume that fails, but those read before it are still exercised;
// their answers are dropped, so the harness looks for crashes and not for wrong results.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
    std::vector<std::unique_ptr<qm::Intersection>> volumes;
    for (int i = 0; i < 8 && source.remaining() > 0; ++i) {
        std::unique_ptr<qm::Intersection> volume;
        if (qm::readIntersection(source, volume) < 0)
            break;
        // A read can succeed without giving a volume; it still uses up one of the eight turns.
        if (volume)
            volumes.push_back(std::move(volume));
    }
    qm::MemoryStream saved;
    for (const auto& a : volumes) {
        a->matrix();
        a->radius();
        // Covers the whole list, so each pair is tested in both orders and each volume against
        // itself.
        for (const auto& b : volumes)
            a->intersects(*b);
        qm::writeIntersection(saved, a.get());
    }
    return 0;
}

// A scene's saved trail: any bytes read or are refused within bounds; a trail that reads
// writes the same bytes and offers no free pose without its scene.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "pathfind/SceneTrail.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    qm::MemoryStream in(static_cast<const void*>(data), std::int32_t(size));
    qm::SceneTrail trail;
    const std::int32_t read = trail.read(in);
    if (read < 0)
        return 0;
    qm::MemoryStream out(true);
    if (trail.write(out) != read || std::memcmp(out.data(), data, std::size_t(read)) != 0)
        std::abort();
    qm::Pose pose;
    if (trail.findFreePose(pose) || trail.update(1.0))
        std::abort();
    return 0;
}

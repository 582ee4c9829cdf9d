// The saved state of a grid object over a resource that has no file: any bytes read or are
// refused within bounds; a state that reads writes the same bytes and steers safely.
#include "FuzzSupport.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "objects/ObjectRepository.h"
#include "pathfind/Grid.h"
#include "resources/FilePackageDBData.h"
#include "support/RecordingSession.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct GridWorld {
    qm::AppPaths paths;
    qm::FilePackageDBData db{paths};
    qm::TimeManager clocks;
    qm::test::RecordingSession session;
    qm::ResourceContext context{db, clocks, session};
    qm::PathGridDataManager grids{context};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    static GridWorld world;
    qm::ObjectRepository repository;
    qm::ObjectRepository::setCurrent(&repository);
    {
        qm::Grid grid(world.grids.findOrCreate("grid_fuzz"), nullptr, nullptr);
        qm::MemoryStream in(static_cast<const void*>(data), std::int32_t(size));
        const std::int32_t read = grid.readState(in);
        if (read >= 0) {
            qm::MemoryStream out(true);
            if (grid.writeState(out) != read || (grid.flags() & qm::Grid::kPushed))
                std::abort();
            grid.steer({1.0f, 0.0f, 1.0f});
            grid.push();
            grid.pop();
        }
    }
    qm::ObjectRepository::setCurrent(nullptr);
    return 0;
}

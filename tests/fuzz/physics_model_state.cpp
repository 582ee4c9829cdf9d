// The saved state of a physics model: a state that reads writes again, and the same bytes
// read back write the same bytes.
#include "PhysicsRestoreWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    qm::fuzz::QuietLog quiet;
    static qm::fuzz::PhysicsRestoreWorld world;
    qm::PhysicsModelDataRecord& record = world.system->models().findOrCreate("crate");
    qm::PhysicsModel model(record, nullptr);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    if (model.readState(in) >= 0) {
        qm::MemoryStream out(true);
        const int32_t written = model.writeState(out);
        if (written <= 0)
            std::abort();
        qm::PhysicsModel again(record, nullptr);
        qm::MemoryStream back(out.data(), written);
        qm::MemoryStream twice(true);
        if (again.readState(back) != written || again.writeState(twice) != written ||
            std::memcmp(out.data(), twice.data(), size_t(written)) != 0)
            std::abort();
        again.releaseModel();
    }
    model.releaseModel();
    return 0;
}

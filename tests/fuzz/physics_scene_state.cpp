// The saved state of a physics scene (timing, member ids, surface list): any bytes are
// read or refused within bounds.
#include <cstdint>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "physics/PhysicsScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    {
        qm::PhysicsScene scene("fuzz", nullptr);
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        if (scene.readState(in) >= 0) {
            qm::MemoryStream out;
            scene.writeState(out);
        }
        scene.releaseSurfaces();
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}

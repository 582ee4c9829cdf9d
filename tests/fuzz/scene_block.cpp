// The save-game block of a scene: any bytes read into a scene without data, sky or parts
// (the cameras, trail, sky and screen actions are their own subsystems' formats); a block
// that reads must write again and read back (timers and volumes may normalise what they read).
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::ObjectRepository repository;
    qm::ObjectRepository::setCurrent(&repository);
    {
        qm::Scene scene("fuzz");
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        if (scene.readState(in) >= 0) {
            qm::MemoryStream out;
            if (scene.writeState(out) < 0)
                std::abort();
            qm::Scene again("again");
            out.setPosition(0);
            qm::MemoryStream check;
            if (again.readState(out) < 0 || again.writeState(check) < 0)
                std::abort();
            again.release();
        }
        scene.release();
    }
    qm::ObjectRepository::setCurrent(nullptr);
    qm::Log::setCurrent(nullptr);
    return 0;
}

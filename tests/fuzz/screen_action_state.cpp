// The saved state of a scene's screen actions: any bytes are read or refused; what reads
// writes bytes that read back to the same state, never with the pushed bit.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "game/SceneActionInstance.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog quiet;
    qm::ObjectRepository repository;
    qm::ObjectRepository::setCurrent(&repository);
    {
        qm::Scene scene("fuzz");
        qm::SceneActionInstance instance(scene);
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        if (instance.readState(in) >= 0) {
            if (instance.pushed())
                std::abort();
            qm::MemoryStream out(true);
            const int32_t written = instance.writeState(out);
            out.setPosition(0);
            qm::SceneActionInstance again(scene);
            qm::MemoryStream second(true);
            if (written < 0 || again.readState(out) != written || again.writeState(second) != written ||
                std::memcmp(second.data(), out.data(), size_t(written)) != 0)
                std::abort();
        }
    }
    qm::ObjectRepository::setCurrent(nullptr);
    return 0;
}

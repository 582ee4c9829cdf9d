// The saved state of a physics trigger: any bytes are read or refused; what reads writes
// the same eight bytes.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "objects/ObjectRepository.h"
#include "physics/PhysicsTrigger.h"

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
        qm::PhysicsTrigger trigger("fuzz");
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        const int32_t read = trigger.readState(in);
        if (read >= 0) {
            qm::MemoryStream out(true);
            if (read != 8 || trigger.writeState(out) != 8 || std::memcmp(out.data(), data, 8) != 0)
                std::abort();
            // Its links name nothing here: every query must say so without a crash.
            (void)trigger.displayName();
            (void)trigger.physicsScene();
            trigger.create();
        }
    }
    qm::ObjectRepository::setCurrent(nullptr);
    return 0;
}

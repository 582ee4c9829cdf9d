// The saved state of a static trigger: any bytes are read or refused; what reads writes
// bytes that read back to the same state.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "game/TriggerStatic.h"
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
        qm::TriggerStatic* trigger = qm::TriggerStatic::createForLoading(scene, "fuzz.load");
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        if (trigger->readState(in) >= 0) {
            qm::MemoryStream out(true);
            const int32_t written = trigger->writeState(out);
            out.setPosition(0);
            qm::TriggerStatic* again = qm::TriggerStatic::createForLoading(scene, "fuzz.again");
            qm::MemoryStream second(true);
            if (written < 0 || again->readState(out) != written || again->writeState(second) != written ||
                std::memcmp(second.data(), out.data(), size_t(written)) != 0)
                std::abort();
            // Its physics trigger names nothing here: enabling must refuse without a crash.
            (void)again->setEnabled(!again->enabled());
            delete again;
        }
        delete trigger;
    }
    qm::ObjectRepository::setCurrent(nullptr);
    return 0;
}

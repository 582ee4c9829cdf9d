// The saved state of a dialog (phrase, flags, alias table, handler names): any bytes are
// read or refused; what reads writes bytes that read back to the same state.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "game/Dialog.h"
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
        qm::Dialog dialog(nullptr, scene, "fuzz", "");
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        if (dialog.readState(in) >= 0) {
            qm::MemoryStream out(true);
            const int32_t written = dialog.writeState(out);
            out.setPosition(0);
            qm::Dialog again(nullptr, scene, "fuzz", "");
            qm::MemoryStream second(true);
            if (written < 0 || again.readState(out) != written || again.writeState(second) != written ||
                std::memcmp(second.data(), out.data(), size_t(written)) != 0)
                std::abort();
            // Without a host or data the restored dialog ends at its first update.
            qm::FrameTimeStep step;
            (void)again.update(step);
            (void)again.skip();
        }
    }
    qm::ObjectRepository::setCurrent(nullptr);
    return 0;
}

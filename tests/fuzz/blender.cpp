// Blender envelopes: restored, run through a few frames and saved again.
#include "FuzzSupport.h"
#include "core/fade/BlenderHeader.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>

// Steps a restored blender by zero, short and long frames, restarts it and saves it, without
// checking the saved bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
    qm::BlenderHeader blender;
    if (blender.read(source) < 0)
        return 0;
    for (const double frame : {0.0, 0.016, 0.5, 30.0})
        blender.update(frame);
    // Called after the restored state was stepped, so the last update follows an explicit run.
    blender.run();
    blender.update(0.1);
    qm::MemoryStream saved;
    blender.write(saved);
    return 0;
}

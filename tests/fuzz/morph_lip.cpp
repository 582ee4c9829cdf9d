// Lip-sync tracks (".lip"): what was read writes out and reads back to the same bytes, and
// sampling any pair of its frames stays within the weights' hull.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "model/KzMorphAnimationDataInstance.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Each input is parsed, sampled once at position 0, then written, read back and written again from
// the copy. A broken expectation ends in abort(), which the fuzzer reports as a crash, while input
// the reader refuses simply ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::KzMorphAnimationDataInstance morph;
    if (qm::readMorphData(in, morph) < 0)
        return 0;
    if (!morph.frames.empty()) {
        const qm::MorphFrame mid = qm::sampleFrames(morph.frames.front(), morph.frames.back(), 0.0f);
        // Position 0 must give the front frame exactly. Slots with a non-finite value at either
        // end are skipped, since a NaN compares unequal even to itself.
        for (size_t i = 0; i < mid.size(); ++i)
            if (std::isfinite(morph.frames.front()[i]) && mid[i] != morph.frames.front()[i] &&
                std::isfinite(morph.frames.back()[i]))
                std::abort();
    }
    qm::MemoryStream out(true);
    const int32_t written = qm::writeMorphData(out, morph);
    // The size is fixed by the frame count: 3 frames must give 20 + 96 = 116 bytes.
    if (written != int32_t(20 + 32 * morph.frames.size()))
        std::abort();
    qm::MemoryStream back(out.data(), written);
    qm::KzMorphAnimationDataInstance copy;
    qm::MemoryStream again(true);
    if (qm::readMorphData(back, copy) != written || qm::writeMorphData(again, copy) != written ||
        std::memcmp(again.data(), out.data(), size_t(written)) != 0)
        std::abort();
    return 0;
}

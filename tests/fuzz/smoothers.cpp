// Vector and rotation smoothers: each restored from the bytes, updated and saved again.
#include "FuzzSupport.h"
#include "core/smooth/QuadSmooth.h"
#include "core/smooth/VectorSmoother.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>

// Gives the same input, from its first byte, to a vector smoother and then to a rotation smoother.
// One that restores is stepped, given a new target and stepped again before it is saved. The saved
// bytes are not compared, so the run looks for crashes, not for differences.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    {
        qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
        qm::VectorSmoother smoother;
        if (smoother.read(source) >= 0) {
            smoother.update(0.5);
            smoother.setTarget({1, 2, 3}, 1.0);
            smoother.update(2.0);
            qm::MemoryStream saved;
            smoother.write(saved);
        }
        // Runs after a refused read too, so a partly restored smoother is also released.
        smoother.release();
    }
    // A second stream starts at byte 0 again, however much the first read consumed.
    qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
    qm::QuadSmooth smoother;
    if (smoother.read(source) >= 0) {
        smoother.update(0.5);
        smoother.setTarget(qm::Quaternion{}, 1.0);
        smoother.update(2.0);
        qm::MemoryStream saved;
        smoother.write(saved);
    }
    smoother.release();
    return 0;
}

// Skeletal animations (".ani4"): what was read samples every track at every frame, writes out
// and reads back to the same bytes.
#include "FuzzSupport.h"
#include "animation/KzAnimData.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Samples each track inside and outside its frames, then writes the animation, reads it back and
// writes it again. The two written forms are compared with each other, so the input itself may
// differ from what the writer produces. Input that yields no animation ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    std::unique_ptr<qm::KzAnimData> animation;
    if (qm::KzAnimData::create("fuzz", in, nullptr, animation) < 0 || !animation)
        return 0;
    // The cap is applied while the count is still unsigned, so a huge one cannot turn negative.
    // With 26 frames the loop runs from -1 to 26.
    const int32_t frames = int32_t(std::min<uint32_t>(animation->frameCount, 64));
    for (size_t t = 0; t < animation->tracks.size(); ++t) {
        for (int32_t f = -1; f <= frames; ++f)
            animation->sample(t, f);
        animation->sample(t, INT32_MIN);
        animation->sample(t, INT32_MAX);
    }
    qm::MemoryStream out(true);
    const int32_t written = animation->write(out);
    if (written <= 0)
        std::abort();
    qm::MemoryStream back(out.data(), written);
    qm::KzAnimData copy;
    if (copy.read(back) != written)
        std::abort();
    qm::MemoryStream again(true);
    if (copy.write(again) != written || std::memcmp(again.data(), out.data(), size_t(written)) != 0)
        std::abort();
    return 0;
}

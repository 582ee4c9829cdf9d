// Sprite lists (the kind-1 header part): what was read writes out and reads back unchanged.
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "model/KzModelSprite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Takes the first write, not the input, as the reference: the list read from it must consume
// exactly those bytes and write them again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::KzModelSprite sprites;
    if (sprites.read(in, true, "fuzz") > 0) {
        qm::MemoryStream out(true);
        const int32_t written = sprites.write(out, true);
        if (written <= 0)
            std::abort();
        // Holds just the bytes written, so a reader that wants more runs out here.
        qm::MemoryStream back(out.data(), written);
        qm::KzModelSprite copy;
        qm::MemoryStream again(true);
        // The order matters: memcmp runs only once both lengths equal written, so it stays inside
        // both buffers.
        if (copy.read(back, true, "fuzz") != written || copy.write(again, true) != written ||
            std::memcmp(again.data(), out.data(), size_t(written)) != 0)
            std::abort();
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}

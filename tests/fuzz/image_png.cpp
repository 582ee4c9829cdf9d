// PNG files through libpng, as colour and as the alpha of a colour image.
#include "render/image/ImageBuffer.h"
#include "core/log/Log.h"
#include "render/image/ImageCodecs.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::ImageBuffer image;
    const bool colour = qm::loadImageFromMemory(uint32_t(size), image, data, false);
    qm::ImageBuffer target;
    target.setSize(false, colour ? image.height() : 4, colour ? image.width() : 4);
    qm::loadAlphaFromPNG(target, data, uint32_t(size));
    qm::Log::setCurrent(nullptr);
    return 0;
}

// TGA files: the header test, loading, run-length expansion and conversion must stay inside
// the data and the image for any bytes.
#include "render/image/ImageBuffer.h"
#include "render/image/TgaCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    qm::ImageBuffer image;
    if (!qm::TgaCodec::loadTGA(data, uint32_t(size), image))
        return 0;
    image.decodeRLE();
    if (image.runLength())
        std::abort();
    qm::ImageBuffer copy;
    copy.convertFrom(image);
    image.setAlphaChannel(!image.hasAlpha(), 0x80);
    image.writeTgaHeader();
    return 0;
}

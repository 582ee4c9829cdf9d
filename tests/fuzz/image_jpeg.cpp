// JPEG files through libjpeg, with and without alpha, and the encoder on what decoded.
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "render/image/ImageBuffer.h"
#include "render/image/JpegCodec.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::ImageBuffer image;
    if (qm::JpegCodec::loadJPEG(image, data, uint32_t(size), size % 2 == 0) && image.width() * image.height() < 4096) {
        qm::MemoryStream out(true);
        qm::JpegCodec::writeJpegToStream(image, 60, out);
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}

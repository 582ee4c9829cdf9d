#pragma once

#include <cstdint>

namespace qm {

class DataStream;
class ImageBuffer;

// JPEG through libjpeg; its messages go to the log.
class JpegCodec {
public:
    // False without a message for data that does not start with FF D8.
    static bool loadJPEG(ImageBuffer& image, const uint8_t* data, uint32_t size, bool withAlpha);
    static bool writeJpegToStream(const ImageBuffer& image, int32_t quality, DataStream& stream);
    // The output buffer is allocated once at this size and never grown.
    static uint32_t outputBufferSize(const ImageBuffer& image);

    // Save games store their screenshot at this quality.
    static constexpr int32_t kSaveGameQuality = 60;
};

} // namespace qm

#pragma once

#include <cstdint>
#include <vector>

namespace qm {

class DataStream;
class ImageBuffer;

// A decoded PNG: 8-bit samples of grey (0), RGB (2) or RGBA (6), rows in one block.
struct PngImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t bitDepth = 0;
    int32_t colorType = 0;
    uint32_t rowBytes = 0;
    std::vector<uint8_t> pixels;
};

// PNG through libpng; its errors and warnings go to the log.
class PngCodec {
public:
    static bool isPNG(DataStream& stream);
    static bool loadPNGdata(DataStream& stream, PngImage& png);
    // Colour mode: the image becomes the PNG. Alpha mode: the PNG's grey or alpha becomes
    // the alpha of an image of the same size, whose colour stays.
    static bool popFromPNG(ImageBuffer& image, const PngImage& png, bool alphaMode);
    // Alpha-only writes the image's alpha as grey.
    static bool pushToPNG(const ImageBuffer& image, PngImage& png, bool alphaOnly);
    static bool savePNGdata(const PngImage& png, DataStream& stream);
};

} // namespace qm

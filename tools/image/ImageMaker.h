#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::image {

// Image files with known texels for tests and the demo. Colours are 0xAARRGGBB; every texel
// of a level holds the colour, except that a gradient puts the column in red and the row in
// green (low 8 bits), so rows and columns can be told apart.
struct Texels {
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t color = 0xFF808080u;
    bool gradient = false;
    // Given texels, row by row, instead of the colour (width x height of them).
    const std::vector<uint32_t>* pixels = nullptr;

    uint32_t at(uint32_t x, uint32_t y) const;
};

// DDS: format one of a8r8g8b8, x8r8g8b8, l8, a8, dxt1, dxt3, dxt5; levels 0 for a full chain.
bool makeDds(const std::string& format, const Texels& texels, uint32_t levels, bool cube, std::vector<uint8_t>& out);

struct TgaOptions {
    bool bottomUp = false;
    bool runLength = false;
    bool alpha = false;
    // Malformed on purpose.
    bool grey = false;        // image type 3
    bool imageId = false;     // a non-empty image id
    bool shortData = false;   // one pixel short
    uint32_t depth = 0;       // 0: 24 or 32 from alpha; else written as given (16, 8...)
};
std::vector<uint8_t> makeTga(const Texels& texels, const TgaOptions& options);

std::vector<uint8_t> makeJpeg(const Texels& texels, int32_t quality);
// greyAlpha: a grey PNG holding the alpha; else RGBA (or RGB without alpha).
std::vector<uint8_t> makePng(const Texels& texels, bool greyAlpha, bool withAlpha);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace qm::image

#pragma once

#include <cstdint>
#include <vector>

namespace qm {

// A decoded image: rows top-down, blue, green, red (, alpha) per pixel, with 18 bytes kept in
// front of the pixels for a TGA header so the whole block can be handed on as a TGA file.
class ImageBuffer {
public:
    static constexpr int32_t kHeaderSize = 18;
    static constexpr uint32_t kAlpha = 2;
    static constexpr uint32_t kRunLength = 4;

    ImageBuffer() : data_(kHeaderSize, 0) {}

    void setSize(bool withAlpha, int32_t height, int32_t width);
    void setAlphaChannel(bool withAlpha, uint8_t alphaValue);
    void convertFrom(const ImageBuffer& source);
    void writeTgaHeader();
    void decodeRLE();
    // Replaces the pixel bytes (keeping the header space).
    void setPixelBytes(const uint8_t* bytes, int32_t count);
    void resizePixels(int32_t count);
    void freePixels();

    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    bool hasAlpha() const { return (flags_ & kAlpha) != 0; }
    bool runLength() const { return (flags_ & kRunLength) != 0; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bytesPerPixel() const { return bytesPerPixel_; }
    int32_t rowBytes() const { return rowBytes_; }
    int32_t pixelByteCount() const { return pixelByteCount_; }
    void setGeometry(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t rowBytes);

    // The header followed by the pixels.
    uint8_t* data() { return data_.data(); }
    const uint8_t* data() const { return data_.data(); }
    uint8_t* pixels() { return data_.data() + kHeaderSize; }
    const uint8_t* pixels() const { return data_.data() + kHeaderSize; }

private:
    uint32_t flags_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bytesPerPixel_ = 0;
    int32_t rowBytes_ = 0;
    std::vector<uint8_t> data_;
    int32_t pixelByteCount_ = 0;
};

} // namespace qm

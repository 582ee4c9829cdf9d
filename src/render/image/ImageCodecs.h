#pragma once

#include <cstdint>
#include <string>

namespace qm {

class DataStream;
class ImageBuffer;

// File kinds of saveImageFile.
enum ImageFileKind : int32_t { IMAGE_TGA = 0, IMAGE_JPEG = 1, IMAGE_PNG = 2 };

// PNG, else TGA, else JPEG (withAlpha: 4 bytes per pixel, alpha 255).
bool loadImageFromMemory(uint32_t size, ImageBuffer& image, const uint8_t* data, bool withAlpha);
// The PNG's grey or alpha becomes the image's alpha.
bool loadAlphaFromPNG(ImageBuffer& image, const uint8_t* data, uint32_t size);
bool writeJpegToStream(const ImageBuffer& image, int32_t quality, DataStream& stream);
// Encodes into memory, appends the kind's extension to path and writes the file.
bool saveImageFile(int32_t kind, ImageBuffer& image, const std::string& path, int32_t quality);
// The encoded bytes of saveImageFile, without the file.
bool encodeImage(int32_t kind, ImageBuffer& image, int32_t quality, DataStream& out);

} // namespace qm

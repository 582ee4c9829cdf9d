#pragma once

#include <cstdint>

#include "platform/gfx/Formats.h"

namespace qm::gfx {

// Sizes and counts that mean "take it from the file" or "the default"; the values are stored.
namespace texdefault {
constexpr std::uint32_t Default = 0xFFFFFFFFu;
constexpr std::uint32_t DefaultNonPow2 = 0xFFFFFFFEu;
constexpr std::uint32_t FromFile = 0xFFFFFFFDu;
constexpr Format FormatFromFile = static_cast<Format>(0xFFFFFFFDu);
} // namespace texdefault

// Image and mip filters (low bits pick the filter, high bits are flags).
namespace texfilter {
constexpr std::uint32_t None = 1;
constexpr std::uint32_t Point = 2;
constexpr std::uint32_t Linear = 3;
constexpr std::uint32_t Triangle = 4;
constexpr std::uint32_t Box = 5;
constexpr std::uint32_t Dither = 0x80000;
} // namespace texfilter

enum class ImageFileFormat : std::uint32_t { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4, Ppm = 5, Dib = 6, Hdr = 7, Pfm = 8 };

struct ImageInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 1;
    std::uint32_t mipLevels = 1;
    Format format = Format::Unknown;
    ResourceType resourceType = ResourceType::Texture;
    ImageFileFormat imageFileFormat = ImageFileFormat::Dds;
};

// Number of levels of a full mip chain down to 1x1.
std::uint32_t fullMipChain(std::uint32_t width, std::uint32_t height);

} // namespace qm::gfx

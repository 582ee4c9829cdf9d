#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/gfx/Device.h"
#include "platform/gfx/texture/DdsFile.h"
#include "platform/gfx/texture/FormatSupport.h"
#include "platform/gfx/texture/TextureTypes.h"

namespace qm::gfx {

// What a texture is created with; texdefault:: values take the file's size, levels and format.
struct TextureLoadOptions {
    std::uint32_t width = texdefault::Default;
    std::uint32_t height = texdefault::Default;
    std::uint32_t mipLevels = texdefault::Default;
    std::uint32_t usage = 0;
    Format format = Format::Unknown;
    Pool pool = Pool::Managed;
    std::uint32_t filter = texdefault::Default;
    std::uint32_t mipFilter = texdefault::Default;
    Color colorKey = 0; // 0: none
};

// Textures from image files in memory: DDS, and for flat textures TGA of 24 or 32 bits.
// INVALIDDATA for files that cannot be read; NOTAVAILABLE when the file's pixels cannot be
// converted into the texture's format (DXT formats are compressed with libsquish).
class TextureLoader {
public:
    static Result getImageInfoFromFileInMemory(std::span<const std::uint8_t> data, ImageInfo& out);
    static Result createTextureFromFileInMemoryEx(Device& device, const FormatSupport& formats,
                                                  std::span<const std::uint8_t> data, const TextureLoadOptions& options,
                                                  ImageInfo* sourceInfo, Ref<Texture>& out);
    static Result createCubeTextureFromFileInMemory(Device& device, const FormatSupport& formats,
                                                    std::span<const std::uint8_t> data, Ref<CubeTexture>& out);

private:
    struct LevelTarget {
        std::function<Result(std::uint32_t, LockedRect&)> lock;
        std::function<Result(std::uint32_t)> unlock;
    };
    static Result resolve(Device& device, const FormatSupport& formats, const ImageInfo& info, bool cube,
                          TextureLoadOptions& options);
    static Result writeLevels(const DdsImage& image, std::uint32_t face, const TextureLoadOptions& options,
                              const LevelTarget& target);
};

} // namespace qm::gfx

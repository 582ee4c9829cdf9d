// DDS files through the texture services: the header, the image info, and textures and
// cube textures created from the file on the recording device, as the file says and
// converted to another size and format.
#include "FuzzSupport.h"
#include "RecordingGfx.h"
#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/texture/DdsFile.h"
#include "platform/gfx/texture/TextureLoader.h"

#include <cstdint>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qm::gfx;
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    const std::span<const std::uint8_t> file(data, size);
    auto& gfx = qm::fuzz::RecordingGfx::get();
    gfx.clearTranscript();

    DdsImage image;
    DdsFile::parse(file, image);
    ImageInfo info;
    if (TextureLoader::getImageInfoFromFileInMemory(file, info) != Result::Ok)
        return 0;

    TextureLoadOptions asStored;
    TextureLoadOptions converted;
    converted.width = 16;
    converted.height = 8;
    converted.mipLevels = 0;
    converted.format = Format::A8R8G8B8;
    converted.colorKey = 0xFF000000;
    for (const TextureLoadOptions& options : {asStored, converted}) {
        Ref<Texture> texture;
        ImageInfo source;
        if (TextureLoader::createTextureFromFileInMemoryEx(gfx.device(), gfx.formats(), file, options, &source, texture) ==
                Result::Ok &&
            texture) {
            LockedRect rect;
            if (texture->lockRect(0, rect, nullptr, 0) == Result::Ok)
                texture->unlockRect(0);
        }
    }
    Ref<CubeTexture> cube;
    TextureLoader::createCubeTextureFromFileInMemory(gfx.device(), gfx.formats(), file, cube);
    return 0;
}

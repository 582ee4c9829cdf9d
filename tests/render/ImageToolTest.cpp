// The image maker and the packer as programs: the files they make reach the texture loader
// as they lie in the package, and malformed images are refused with their messages.
#include "TextureFixture.h"

#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/texture/TextureLoader.h"
#include "render/image/ImageBuffer.h"
#include "render/image/ImageCodecs.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"
#include "resources/FileMapping.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

// Runs the command-line tools in the fixture's folder and checks that the engine accepts, or
// refuses, what they write. Images made by qm-image are either read straight from disk and handed
// to the decoders, or packed by qm-pack, indexed by the database and reached through texture
// handles. For the packed path the order is fixed: make the images, pack them with packWith(),
// initialise the handles, let the registry allocate, then allocate and finally release each
// handle.
class ImageToolTest : public TextureFixture {
protected:
    // Runs through the shell, so the arguments are split at spaces and several can go in one
    // string. The result is the raw status of std::system, good only for comparing with 0; a
    // failed cd also gives a non-zero status. Whatever the tool prints is appended to tool.txt and
    // stays out of the test output.
    int run(const std::string& tool, const std::string& arguments)
    {
        const std::string command = "cd '" + folder.native() + "' && '" QM_BINARY_DIR "/bin/" + tool + "' " +
                                    arguments + " >> tool.txt 2>&1";
        return std::system(command.c_str());
    }
    // The stream iterators copy every byte, white space included. A file that can't be opened
    // gives an empty vector rather than an error.
    std::vector<uint8_t> read(const std::string& relative)
    {
        std::ifstream in(folder.native(relative), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool packWith(const std::string& list)
    {
        // Both streams are temporaries that close at the end of their statement, so the files are
        // complete on disk before the packer starts.
        std::ofstream(folder.native("data.txt")) << "[data#]\n.dds >> textures\n";
        std::ofstream(folder.native("list.txt")) << list;
        if (run("qm-pack", "data000 list.txt") != 0)
            return false;
        // The database is built only after the packer has succeeded, since it has to index the
        // package that was just written.
        paths.setupFor(folder.engine("game.exe"), folder.engine("appdata"));
        return db.build();
    }
    // The packaged bytes as they lie in the package.
    std::vector<uint8_t> stored(const std::string& extension, const std::string& name)
    {
        uint32_t size = 0;
        const uint32_t id = db.findFile(extension, name, "");
        const FileMapping* mapping = db.mapFile(id, &size);
        if (!mapping)
            return {};
        // The bytes are copied while the mapping is still held; after unmapFile() the pointer must
        // not be used.
        std::vector<uint8_t> bytes(mapping->data(), mapping->data() + size);
        db.unmapFile(id);
        return bytes;
    }
};

TEST_F(ImageToolTest, DdsFormatsCarryTheirTexels)
{
    struct Case {
        const char* format;
        gfx::Format expected;
    };
    for (const Case& c : std::vector<Case>{{"a8r8g8b8", gfx::Format::A8R8G8B8}, {"x8r8g8b8", gfx::Format::X8R8G8B8},
                                           {"l8", gfx::Format::L8}, {"a8", gfx::Format::A8},
                                           {"dxt1", gfx::Format::DXT1}, {"dxt3", gfx::Format::DXT3},
                                           {"dxt5", gfx::Format::DXT5}}) {
        ASSERT_EQ(run("qm-image", std::string("dds t.dds ") + c.format + " 8 4 80C04020 levels=0"), 0) << c.format;
        const auto bytes = read("t.dds");
        gfx::ImageInfo info;
        ASSERT_EQ(gfx::TextureLoader::getImageInfoFromFileInMemory(bytes, info), gfx::Result::Ok) << c.format;
        EXPECT_EQ(info.format, c.expected) << c.format;
        EXPECT_EQ(info.width, 8u);
        EXPECT_EQ(info.height, 4u);
        // With levels=0 the tool writes the full chain: 8x4, 4x2, 2x1 and 1x1 make four levels.
        EXPECT_EQ(info.mipLevels, 4u);
    }
    ASSERT_EQ(run("qm-image", "dds a.dds a8r8g8b8 2 2 80C04020"), 0);
    const auto argb = read("a.dds");
    ASSERT_EQ(argb.size(), 128u + 16u + 4u); // header, 2x2, 1x1
    // The colour argument is written as alpha, red, green, blue. Stored as a little-endian 32-bit
    // value, 80C04020 starts with its lowest byte, so blue 20 comes first and alpha 80 last.
    EXPECT_EQ(std::vector<uint8_t>(argb.begin() + 128, argb.begin() + 132), (std::vector<uint8_t>{0x20, 0x40, 0xC0, 0x80}));
}

TEST_F(ImageToolTest, CubeMapsLoadAsCubeTextures)
{
    ASSERT_EQ(run("qm-image", "dds sky.dds a8r8g8b8 16 16 FF0000FF cube"), 0);
    ASSERT_TRUE(packWith(".dds - sky sky.dds\n"));
    TextureHandle h;
    h.init("sky", TextureHandle::kCube, 1, 1, 0);
    registry.allocateAll();
    ASSERT_TRUE(h.allocate(1, 0, 0, false));
    // The cast tells a real cube texture from a flat one that merely loaded; it gives null for any
    // other texture class.
    auto* cube = dynamic_cast<gfx::CubeTexture*>(h.handler()->texture());
    ASSERT_NE(cube, nullptr);
    gfx::SurfaceDesc desc;
    cube->getLevelDesc(0, desc);
    EXPECT_EQ(desc.width, 16u);
    h.release(true);
}

TEST_F(ImageToolTest, PackerStoresTexturesRawAndPacksOnRequest)
{
    ASSERT_EQ(run("qm-image", "dds wall.dds dxt1 64 64 FF808080"), 0);
    ASSERT_EQ(run("qm-image", "dds fog.dds a8r8g8b8 32 32 40808080 levels=1"), 0);
    ASSERT_EQ(run("qm-image", "pair leaf 8 8 80208040"), 0);
    // 500 equal characters shrink under any reasonable packing, so a smaller stored size shows
    // that the text was packed without being asked for.
    std::ofstream(folder.native("notes.txt")) << std::string(500, 'n');
    // Each line gives the extension, a dash, the name in the package and the source file. Only fog
    // carries the extra word that asks for packing. The two leaf entries share a name and are told
    // apart by extension.
    ASSERT_TRUE(packWith(".dds - wall wall.dds\n.dds - fog fog.dds packed\n.jpg - leaf leaf.jpg\n"
                         ".png - leaf leaf.png\n.txt - notes notes.txt\n"));
    EXPECT_EQ(stored(".dds", "wall"), read("wall.dds"));
    EXPECT_EQ(stored(".jpg", "leaf"), read("leaf.jpg"));
    EXPECT_EQ(stored(".png", "leaf"), read("leaf.png"));
    EXPECT_NE(stored(".dds", "fog"), read("fog.dds"));
    EXPECT_LT(stored(".txt", "notes").size(), 500u);
    // The packed texture is unpacked before it reaches the loader.
    TextureHandle fog;
    fog.init("fog", 0, 1, 1, 0);
    registry.allocateAll();
    ASSERT_TRUE(fog.allocate(1, 0, 0, false));
    EXPECT_NE(fog.handler()->texture(), nullptr);
    fog.release(true);
}

TEST_F(ImageToolTest, AnimatedSeriesAndNameVariants)
{
    ASSERT_EQ(run("qm-image", "series fire%04i.dds 8 a8r8g8b8 4 4"), 0);
    ASSERT_EQ(run("qm-image", "dds rock-high.dds dxt1 4 4 FF00FF00"), 0);
    ASSERT_EQ(run("qm-image", "dds rock-m02.dds dxt1 4 4 FF0000FF"), 0);
    std::string list;
    // The frame number has one digit here, so "fire000" plus the digit matches the names made from
    // %04i, fire0000 to fire0007.
    for (int f = 0; f < 8; ++f)
        list += ".dds - fire000" + std::to_string(f) + " fire000" + std::to_string(f) + ".dds\n";
    list += ".dds - rock-high rock-high.dds\n.dds - rock-m02 rock-m02.dds\n";
    ASSERT_TRUE(packWith(list));
    TextureHandle fire, rock;
    fire.init("fire", 0, 1, 1, 0);
    rock.init("rock", 0, 1, 1, 0);
    registry.allocateAll();
    ASSERT_TRUE(fire.allocate(1, 0, TextureHandle::kAnimated, false));
    // Eight files numbered 0 to 7 give 7, the number of the last frame and not the number of
    // files.
    EXPECT_EQ(fire.frameCount(), 7);
    // No plain rock.dds is packed, so the handle has to settle on a variant. Both variants could
    // answer this request, and the numbered one, rock-m02, is expected to win over rock-high.
    ASSERT_TRUE(rock.allocate(TextureHandle::kHigh, 2, 0, false));
    EXPECT_STREQ(rock.handler()->name(), "rock-m02");
    fire.release(true);
    rock.release(true);
}

TEST_F(ImageToolTest, MalformedImagesAreRefused)
{
    test::LogCapture capture;
    // A result of 0 means only that the tool wrote the file as asked, flaws included; the refusal
    // is tested when the bytes are loaded below.
    ASSERT_EQ(run("qm-image", "tga grey.tga 4 4 FF808080 grey"), 0);
    ASSERT_EQ(run("qm-image", "tga id.tga 4 4 FF808080 image-id"), 0);
    ASSERT_EQ(run("qm-image", "tga short.tga 4 4 FF808080 short"), 0);
    ASSERT_EQ(run("qm-image", "tga deep.tga 4 4 FF808080 depth=16"), 0);
    ASSERT_EQ(run("qm-image", "tga good.tga 4 4 FF808080 bottom-up rle"), 0);
    ASSERT_EQ(run("qm-image", "png small.png 2 2 40000000 grey-alpha"), 0);
    ASSERT_EQ(run("qm-image", "jpeg big.jpg 4 4 FF808080"), 0);
    for (const char* name : {"grey.tga", "id.tga", "short.tga", "deep.tga"}) {
        ImageBuffer image;
        const auto bytes = read(name);
        EXPECT_FALSE(loadImageFromMemory(uint32_t(bytes.size()), image, bytes.data(), false)) << name;
    }
    // The counterpart to the refusals: bottom-up rows and run-length packing are unusual but
    // valid, so this file must load.
    ImageBuffer good;
    const auto tga = read("good.tga");
    EXPECT_TRUE(loadImageFromMemory(uint32_t(tga.size()), good, tga.data(), false));
    EXPECT_TRUE(capture.texts().empty()); // TGA and JPEG refusals are silent
    ImageBuffer image;
    const auto jpg = read("big.jpg");
    const auto png = read("small.png");
    // The colour image has to be loaded first because the alpha goes into it. It is 4x4 and the
    // PNG is 2x2, so the alpha is refused with one message. The check for an empty log stands
    // before this step, as the capture keeps everything since the start of the test.
    ASSERT_TRUE(loadImageFromMemory(uint32_t(jpg.size()), image, jpg.data(), false));
    EXPECT_FALSE(loadAlphaFromPNG(image, png.data(), uint32_t(png.size())));
    EXPECT_THAT(capture.texts(),
                ::testing::ElementsAre("\t\t[popFromPNG] Can't load alpha. Picture's coordinates are unequal"));
}

} // namespace
} // namespace qm::test

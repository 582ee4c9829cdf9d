/*
 * Checks how the name of the splash picture is taken from the configuration and how the picture
 * becomes a registry entry loaded from a plain file. No package is built here, so the entries
 * found come from registerSplashImage alone.
 */
#include "TextureFixture.h"

#include "core/config/IniCategory.h"
#include "core/config/IniFile.h"
#include "core/config/IniVariable.h"
#include "platform/gfx/Texture.h"
#include "render/texture/DXFileTextureHandler.h"
#include "render/texture/SplashImage.h"
#include "render/texture/TextureHandle.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

class SplashImageTest : public TextureFixture {};

TEST_F(SplashImageTest, SplashFileBesideTheProgramIsALooseFileTexture)
{
    image::Texels t;
    t.width = 16;
    t.height = 8;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(image::makeDds("dxt1", t, 1, false, bytes));
    ASSERT_TRUE(image::writeFile(folder.native("splash_screen.dds"), bytes));
    IniFile config;
    EXPECT_EQ(splashFileName(config), "splash_screen.dds");
    EXPECT_EQ(splashImagePath(splashFileName(config), folder.engine()), folder.engine("splash_screen.dds"));
    registerSplashImage(registry, splashFileName(config), folder.engine());
    registerSplashImage(registry, splashFileName(config), folder.engine()); // a second one is discarded
    ASSERT_EQ(registry.count(), 1);
    // The entry goes by the file name without its folder and extension.
    DXTextureHandler* splash = registry.find("splash_screen");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->kindId(), DXTextureHandler::kFile);

    TextureHandle h;
    h.init("splash_screen", 0, 3, 3, 0);
    // Run before the handle is allocated, because attaching then creates the texture at once and
    // its size can be read below.
    registry.allocateAll();
    ASSERT_TRUE(h.allocate(1, 0, 0, false));
    auto* texture = dynamic_cast<gfx::Texture*>(splash->texture());
    ASSERT_NE(texture, nullptr);
    gfx::SurfaceDesc desc;
    texture->getLevelDesc(0, desc);
    EXPECT_EQ(desc.width, 16u);
    h.release(true);
}

TEST_F(SplashImageTest, ConfiguredNameAndMissingFile)
{
    IniFile config;
    // The configured value takes the place of the default name, and the registry name follows it:
    // "title.dds" is found as "title".
    config.category("game").variable("splash").setString("title.dds");
    registerSplashImage(registry, splashFileName(config), folder.engine());
    DXTextureHandler* title = registry.find("title");
    ASSERT_NE(title, nullptr);
    // The cast is unchecked and relies on the splash being registered as a loose file.
    EXPECT_STREQ(static_cast<DXFileTextureHandler*>(title)->path().c_str(), folder.engine("title.dds").c_str());
    EXPECT_FALSE(title->allocate()); // no file: no texture, nothing else happens
    EXPECT_EQ(title->texture(), nullptr);
}

} // namespace
} // namespace qm::test

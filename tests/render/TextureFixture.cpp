/*
 * Sets up and takes down the surroundings of a texture test: a recording device, a package
 * database and a registry that refers to both. The constructor makes the log and the registry the
 * current ones, and the destructor withdraws them. In between, a test makes items with dds, writes
 * them with package, and reads the outcome from the registry or through the log helpers.
 */
#include "TextureFixture.h"

#include <algorithm>
#include <fstream>

namespace qm::test {

namespace {

gfx::PresentParameters windowed()
{
    gfx::PresentParameters p;
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    p.backBufferFormat = gfx::Format::X8R8G8B8;
    p.swapEffect = gfx::SwapEffect::Copy;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = gfx::Format::D16;
    p.presentationInterval = gfx::interval::Immediate;
    return p;
}

} // namespace

TextureFixture::TextureFixture(gfx::AdapterDescription adapter) : factory({std::move(adapter)})
{
    // Comes first so that messages from creating the device already land in this test's log.
    Log::setCurrent(&log);
    gfx::PresentParameters params = windowed();
    EXPECT_EQ(factory.createDevice(0, gfx::DeviceType::Hal, nullptr, gfx::createflag::HardwareVertexProcessing, params,
                                   owned),
              gfx::Result::Ok);
    // A second, non-owning view of the same device, giving tests the recording functions. It is
    // null if the device is of another type.
    device = dynamic_cast<gfx::RecordingDevice*>(owned.get());
    registry.environment().device = owned.get();
    registry.environment().database = &db;
    formats.factory = &factory;
    registry.environment().formats = &formats;
    TextureRegistry::setCurrent(&registry);
}

TextureFixture::~TextureFixture()
{
    // Textures are destroyed while the device, the log and the current registry are all still in
    // place.
    registry.destroyAll();
    TextureRegistry::setCurrent(nullptr);
    Log::setCurrent(nullptr);
}

TextureFixture::Item TextureFixture::dds(const std::string& name, uint32_t width, uint32_t height, uint32_t color,
                                         const std::string& format, uint32_t levels)
{
    image::Texels t;
    t.width = width;
    t.height = height;
    t.color = color;
    Item item{".dds", name, {}, false};
    EXPECT_TRUE(image::makeDds(format, t, levels, false, item.bytes));
    return item;
}

bool TextureFixture::package(const std::vector<Item>& items)
{
    // The temporary stream closes at the end of this statement, so the list is complete on disk
    // before the database is built.
    std::ofstream(folder.native("data.txt")) << "[data#]\n.dds >> textures\n";
    PackageWriter writer(0, 0);
    for (const Item& item : items)
        if (!writer.add({item.extension, "", item.name, item.bytes, 0, item.compress}))
            return false;
    if (!writer.save(folder.engine("data000")))
        return false;
    // The database was constructed over these paths, so they have to be set up before it is built.
    paths.setupFor(folder.engine("game.exe"), folder.engine("appdata"));
    return db.build();
}

std::vector<std::string> TextureFixture::logTexts() const
{
    std::vector<std::string> texts;
    for (const LogRecord& record : log.records())
        texts.push_back(record.text);
    return texts;
}

bool TextureFixture::logged(const std::string& text) const
{
    return countLogged(text) > 0;
}

// Compares whole messages, so an expected text must include its leading space and matches no part
// of a longer message.
size_t TextureFixture::countLogged(const std::string& text) const
{
    const auto texts = logTexts();
    return size_t(std::count(texts.begin(), texts.end(), text));
}

} // namespace qm::test

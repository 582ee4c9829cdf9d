#pragma once

#include "ImageMaker.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "platform/gfx/recording/RecordingDevice.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "platform/gfx/texture/FormatSupport.h"
#include "render/texture/TextureRegistry.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// A texture registry over a recording device and a data package in a temporary run-time
// root. Packages hold textures raw, as the packer stores them; each test has its own log.
class TextureFixture : public ::testing::Test {
protected:
    explicit TextureFixture(gfx::AdapterDescription adapter = gfx::AdapterDescription::shaderModel2Card());
    ~TextureFixture() override;

    struct Item {
        std::string extension;
        std::string name;
        std::vector<uint8_t> bytes;
        bool compress = false;
    };
    static Item dds(const std::string& name, uint32_t width = 4, uint32_t height = 4, uint32_t color = 0xFF808080u,
                    const std::string& format = "a8r8g8b8", uint32_t levels = 1);
    // Writes data000 with the items and builds the database over it.
    bool package(const std::vector<Item>& items);

    std::vector<std::string> logTexts() const;
    bool logged(const std::string& text) const;
    size_t countLogged(const std::string& text) const;

    Log log;
    TempFolder folder;
    AppPaths paths;
    FilePackageDBData db{paths};
    gfx::RecordingFactory factory;
    std::unique_ptr<gfx::Device> owned;
    gfx::RecordingDevice* device = nullptr;
    gfx::FormatSupport formats;
    TextureRegistry registry;
};

} // namespace qm::test

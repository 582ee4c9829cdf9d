#pragma once

#include "audio/SoundSystem.h"
#include "core/config/IniFile.h"
#include "game/GameSetup.h"
#include "input/InputManager.h"
#include "input/InputVirtualDevices.h"
#include "input/KeyCodes.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "render/RenderDevice.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace qm::test {

// The options over a connected recording device, an unstarted sound system, the input's
// virtual devices and a configuration whose setup.ini lies in a temporary folder.
class GameSetupFixture : public ::testing::Test {
protected:
    explicit GameSetupFixture(gfx::AdapterDescription card = gfx::AdapterDescription::shaderModel2Card())
        : device(std::make_unique<RenderDevice>(
              std::make_unique<gfx::RecordingFactory>(std::vector<gfx::AdapterDescription>{std::move(card)})))
    {
        EXPECT_TRUE(device->connect());
        setup.attachConfig(config, folder.engine("setup.ini"));
        setup.attachRenderDevice(device.get());
        setup.attachSound(&sound);
        setup.attachInput(&input.virtualDevices());
    }

    // game.ini's text read locked into the store, as the start-up does before the options.
    void readGameIni(const std::string& text)
    {
        folder.makeFile("game.ini", text);
        ASSERT_EQ(config.read(folder.engine("game.ini"), true), 1);
    }
    std::string setupIni() const
    {
        std::ifstream in(folder.native("setup.ini"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool logged(const std::string& text) const
    {
        const auto texts = log.texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    InputSetup& inputSetup() { return input.virtualDevices().setup; }
    InputVirtualButton& buttons() { return input.virtualDevices().button; }

    LogCapture log;
    TempFolder folder;
    std::unique_ptr<RenderDevice> device;
    SoundSystem sound;
    InputManager input;
    IniFile config;
    GameSetup setup;
};

} // namespace qm::test

/*
 * Selects a graphics backend through environment variables and checks the factory that comes back.
 * QM_GFX names the backend and, for the recording ones, the card it imitates; QM_GFX_TRANSCRIPT
 * names a file for the recorded calls. Each test changes the variables through a guard object that
 * restores them when the test ends, so the tests do not affect one another.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "platform/gfx/BackendChoice.h"
#include "support/TempFolder.h"

namespace qm::gfx::test {
namespace {

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // The old value is saved before it is overwritten. An absent variable is kept as nullopt,
    // distinct from an empty one, so that it can be removed again later.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value, 1);
    }
    ~Environment()
    {
        // Undone newest first, because a name may be set several times. If QM_GFX was absent, then
        // set to "recording-fixed" and "recording", going backwards restores "recording-fixed"
        // first and ends with it absent; going forwards would leave "recording-fixed" behind.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(BackendChoiceTest, RecordingWritesItsTranscriptToTheNamedFileOneCallALine)
{
    qm::test::TempFolder folder;
    const std::string path = folder.native("t.txt");
    Environment env;
    env.set("QM_GFX", "recording");
    env.set("QM_GFX_TRANSCRIPT", path.c_str());
    auto factory = createDeviceFactoryFromEnvironment();
    ASSERT_TRUE(factory);
    PresentParameters params = RecordingFixture::windowedParameters();
    std::unique_ptr<Device> device;
    ASSERT_EQ(factory->createDevice(0, DeviceType::Hal, nullptr, createflag::HardwareVertexProcessing, params, device),
              Result::Ok);
    device->present(nullptr, nullptr);
    {
        // Read while the device is still alive, so the text can only be there if present flushed
        // it.
        std::ifstream partial(path);
        std::stringstream text;
        text << partial.rdbuf();
        EXPECT_NE(text.str().find("present(null, null) -> OK\n"), std::string::npos) << "a frame is flushed";
    }
    device->testCooperativeLevel();
    // The device goes before the factory, and both before the file is read in full, since
    // destroying the device writes the final release line.
    device.reset();
    factory.reset();
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Stops here on a short transcript, as the index two from the end below would otherwise wrap
    // around.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "device.release()");
    EXPECT_EQ(lines[lines.size() - 2], "testCooperativeLevel() -> OK");
}

TEST(BackendChoiceTest, NamesChooseTheBackendAndTheCard)
{
    Environment env;
    env.set("QM_GFX", "recording-fixed");
    auto fixed = createDeviceFactoryFromEnvironment();
    ASSERT_TRUE(fixed);
    Caps caps;
    ASSERT_EQ(fixed->getDeviceCaps(0, DeviceType::Hal, caps), Result::Ok);
    // The fixed-function card reports no pixel shaders at all, while plain "recording" reports
    // model 2.0.
    EXPECT_EQ(caps.pixelShaderVersion, 0u) << std::hex << caps.pixelShaderVersion;
    env.set("QM_GFX", "recording");
    auto model2 = createDeviceFactoryFromEnvironment();
    ASSERT_TRUE(model2);
    ASSERT_EQ(model2->getDeviceCaps(0, DeviceType::Hal, caps), Result::Ok);
    EXPECT_EQ(caps.pixelShaderVersion, pixelShaderVersion(2, 0));
    env.set("QM_GFX", "direct3d");
    ::testing::internal::CaptureStderr();
    // An unknown name gives an empty factory, and the message on stderr quotes the name and lists
    // the valid ones.
    EXPECT_FALSE(createDeviceFactoryFromEnvironment());
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("\"direct3d\""), std::string::npos) << message;
    EXPECT_NE(message.find("opengl, recording, recording-fixed"), std::string::npos) << message;
    // The backend name is valid again, so only the unwritable transcript path can cause this
    // failure.
    env.set("QM_GFX", "recording");
    env.set("QM_GFX_TRANSCRIPT", "/nonexistent-folder/t.txt");
    EXPECT_FALSE(createDeviceFactoryFromEnvironment()) << "a transcript that cannot be written";
}

TEST(BackendChoiceTest, TheOpenGlAdapterReportsTheDesktopModeAndModesFromIt)
{
    Environment env;
    env.set("QM_GFX", "opengl");
    auto factory = createDeviceFactoryFromEnvironment();
    ASSERT_TRUE(factory);
    DisplayMode desktop;
    ASSERT_EQ(factory->getAdapterDisplayMode(0, desktop), Result::Ok);
    EXPECT_GE(desktop.width, 640u);
    EXPECT_GE(desktop.height, 480u);
    EXPECT_GT(desktop.refreshRate, 0u);
    EXPECT_EQ(desktop.format, Format::X8R8G8B8);
    // SDL's offscreen driver has a known desktop size, so exact numbers are expected only there; a
    // real display just has to meet the minimums above. The inner test keeps a null from getenv
    // out of std::string.
    if (std::string(std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "") == "offscreen") {
        EXPECT_EQ(desktop.width, 1024u);
        EXPECT_EQ(desktop.height, 768u);
    }
    const std::uint32_t count = factory->getAdapterModeCount(0, Format::X8R8G8B8);
    ASSERT_GE(count, 2u);
    bool listed = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        DisplayMode m;
        ASSERT_EQ(factory->enumAdapterModes(0, Format::X8R8G8B8, i, m), Result::Ok);
        EXPECT_GT(m.width, 0u);
        EXPECT_GT(m.refreshRate, 0u);
        listed = listed || (m.width == desktop.width && m.height == desktop.height);
    }
    EXPECT_TRUE(listed) << "the desktop's own mode is one of the list";
    DisplayMode small;
    // The list ends with its narrowest expected mode, 640 wide. The earlier check for at least two
    // modes keeps count - 1 from wrapping.
    ASSERT_EQ(factory->enumAdapterModes(0, Format::X8R8G8B8, count - 1, small), Result::Ok);
    EXPECT_EQ(small.width, 640u);
}

} // namespace
} // namespace qm::gfx::test

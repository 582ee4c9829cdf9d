// Camera command lists through the engine: they need a text that compiles and a scene camera.
#include "camera/CameraCommandList.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "engine/EngineCore.h"
#include "objects/ObjectRepository.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

// Offers an engine without a scene camera command texts and a compiled list, and expects each call
// to refuse and bit 0x10 of the engine flags to stay clear.
TEST(EngineCameraScripts, WithoutASceneNothingPlays)
{
    EngineCore engine;
    Log::setCurrent(engine.log.get());
    ObjectRepository::setCurrent(engine.objects.get());
    const FrameTimeStep step;
    EXPECT_FALSE(engine.playCameraScript("", step));
    EXPECT_FALSE(engine.playCameraScript(nullptr, step));
    EXPECT_FALSE(engine.playCameraScript("1 [2 current]", step));
    CameraCommandList list;
    // The list must compile first, so that the two refusals below come from the absent scene and
    // not from a bad list.
    ASSERT_TRUE(list.compile("[current]"));
    EXPECT_FALSE(engine.playSceneCameraCommands(nullptr, list));
    EXPECT_FALSE(engine.playSceneCameraCommands("default", list));
    size_t empty = 0;
    for (const LogRecord& record : engine.log->records())
        empty += record.text == "Expected commands for camera. Found empty string";
    // The empty text and the null one log this message once each; the well-formed text must not
    // add a third.
    EXPECT_EQ(empty, 2u);
    EXPECT_EQ(engine.engineFlags & 0x10u, 0u);
    ObjectRepository::setCurrent(nullptr);
    Log::setCurrent(nullptr);
}

} // namespace
} // namespace qm

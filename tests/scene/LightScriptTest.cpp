/*
 * Drives one light from script code run in the fixture's Lua state and checks the effect on the
 * C++ object, both while it lives and after it is destroyed.
 */
#include "ScriptFixture.h"

#include "scene/Light.h"
#include "scene/LightScriptBinding.h"
#include "script/ScriptBinding.h"
#include "script/ScriptRegistrations.h"

#include <luabind/luabind.hpp>

#include <memory>

namespace qm::test {
namespace {

// Scripts reach a light as "Light" through the handle the engine gives them.
class LightScriptTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The class registration is handed over before start(), and the global is set after it
        // because it goes into the running state.
        host.registrations().set(ScriptRegistrations::kLight, registerLightScriptClass);
        ASSERT_TRUE(start({{"main", "function system_reset() end\n"}})) << ::testing::PrintToString(logTexts());
        lamp = std::make_unique<Light>(nullptr, nullptr, "lamp");
        luabind::globals(host.state())["lamp"] = scriptValue(host.state(), lamp.get());
    }

    std::unique_ptr<Light> lamp;
};

TEST_F(LightScriptTest, ScriptsHideAndShowALight)
{
    ASSERT_TRUE(exec("kind = lamp:classof()")) << lastError;
    EXPECT_EQ(global("kind"), "Light");
    ASSERT_TRUE(exec("lamp:hide()")) << lastError;
    EXPECT_FALSE(lamp->lightFlags() & Light::kShown);
    // Cleared first, so that the last check can pass only if show() itself raises the refresh
    // flag.
    lamp->setLightFlags(lamp->lightFlags() & ~Light::kRefresh);
    ASSERT_TRUE(exec("lamp:show()")) << lastError;
    EXPECT_TRUE(lamp->lightFlags() & Light::kShown);
    EXPECT_TRUE(lamp->lightFlags() & Light::kRefresh); // alive: the light refreshes
}

TEST_F(LightScriptTest, ALightKeptPastItsReleaseAnswersNil)
{
    // Destroys the C++ light while the Lua global still refers to it.
    lamp.reset();
    ASSERT_TRUE(exec("gone = tostring(lamp:hide())")) << lastError;
    EXPECT_EQ(global("gone"), "nil");
    EXPECT_TRUE(logged("Light: object was released"));
}

} // namespace
} // namespace qm::test

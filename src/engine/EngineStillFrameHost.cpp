#include "engine/EngineStillFrameHost.h"

#include "core/time/FrameTimeStep.h"
#include "engine/EngineCore.h"
#include "input/InputManager.h"
#include "input/InputModes.h"
#include "input/InputVirtualDevices.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "resources/FileMapping.h"
#include "resources/FilePackageDBData.h"

namespace qm {

namespace {

constexpr uint32_t kForcedModeFlag = 0x10;

// What the camera mode is while a camera command list plays.
int32_t effectiveMode(const EngineCore& e)
{
    return RenderCore::effectiveMode(e.cameraMode, (e.engineFlags & kForcedModeFlag) != 0);
}

} // namespace

int32_t EngineStillFrameHost::inputKind() const
{
    return engine_.input ? InputModes::of(engine_.input->hooks()).inputKind : 5;
}

bool EngineStillFrameHost::showsScene() const
{
    return RenderCore::showsScene(effectiveMode(engine_));
}

float EngineStillFrameHost::cursorX() const
{
    return engine_.input ? engine_.input->virtualDevices().cursor.x : 0.0f;
}

float EngineStillFrameHost::cursorY() const
{
    return engine_.input ? engine_.input->virtualDevices().cursor.y : 0.0f;
}

double EngineStillFrameHost::worldTime() const
{
    FrameTimeStep now;
    now.capture(*engine_.time, -1.0);
    return now.world.time;
}

// Halos belong to the detailed picture: off at the lowest detail level.
bool EngineStillFrameHost::blurHalos() const
{
    return engine_.renderDevice && engine_.renderDevice->current().details > 0;
}

bool EngineStillFrameHost::readDataFile(const std::string& name, std::vector<uint8_t>& out)
{
    FilePackageDBData* db = engine_.resourceDatabase.get();
    const size_t dot = name.rfind('.');
    if (!db || dot == std::string::npos)
        return false;
    const uint32_t id = db->findFile(std::string_view(name).substr(dot), std::string_view(name).substr(0, dot), "");
    if (id == 0)
        return false;
    uint32_t size = 0;
    const FileMapping* mapping = db->mapFile(id, &size);
    out.clear();
    if (mapping && mapping->data())
        out.assign(mapping->data(), mapping->data() + size);
    db->unmapFile(id);
    return true;
}

} // namespace qm

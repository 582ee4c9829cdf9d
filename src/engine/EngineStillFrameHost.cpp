/*
 * Answers the overlay's questions from the live engine. Nothing is cached: each call reads the
 * engine again, so the answers follow a change of scene, camera mode or input manager. Objects
 * travel as handles, which findObject() makes and actionZone() and linkPosition() resolve anew on
 * each call, so an object freed in between is noticed. Where a part of the engine is absent, the
 * methods that test for it return a fallback value.
 */
#include "engine/EngineStillFrameHost.h"

#include "core/time/FrameTimeStep.h"
#include "engine/EngineCore.h"
#include "engine/EngineOverlayParticle.h"
#include "engine/EngineScenes.h"
#include "input/InputManager.h"
#include "input/InputModes.h"
#include "input/InputVirtualDevices.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "resources/FileMapping.h"
#include "resources/FilePackageDBData.h"
#include "scene/Scene.h"

namespace qm {

namespace {

// EngineView.cpp tests the same bit of engineFlags as kForcedCameraFlag, so the two constants have
// to stay equal.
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
    // Uses the effective mode, not the raw cameraMode, so the forced flag counts here as well.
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
    // No device counts like the lowest level: details 0 gives false, 1 gives true.
    return engine_.renderDevice && engine_.renderDevice->current().details > 0;
}

// Returns 0 when there is no current scene or no object of that name.
uint32_t EngineStillFrameHost::findObject(const std::string& name)
{
    Scene* scene = engine_.currentScene();
    GameObject* object = scene ? scene->findObject(name.c_str()) : nullptr;
    return object ? makeObjectHandle(object) : 0;
}

int32_t EngineStillFrameHost::actionZone(uint32_t object, const std::string& name)
{
    // The cast gives null both for a handle that no longer resolves and for an object that isn't a
    // model; both end as -1.
    auto* model = dynamic_cast<Model*>(resolveObjectHandle(object));
    return model ? model->actions().find(name.c_str()) : -1;
}

// The zone's point through the current scene camera; a freed slot is a broken link.
StillFrameHost::LinkState EngineStillFrameHost::linkPosition(uint32_t object, int32_t zone, float& x, float& y)
{
    GameObject* found = resolveObjectHandle(object);
    if (!found)
        return LinkState::Broken;
    // This check is what makes the static_cast below valid. x and y are written only when the
    // result is Ok.
    if (found->kind() != GO_MODEL)
        return LinkState::NotModel;
    const Vector3 at = static_cast<Model*>(found)->actions().screenPosition(zone);
    x = at.x;
    y = at.y;
    return LinkState::Ok;
}

std::unique_ptr<OverlayParticle> EngineStillFrameHost::createParticle(const std::string& effect,
                                                                     const std::string& label)
{
    // The particle data and host may not exist yet, so the caller has to accept a null particle.
    EngineScenes* scenes = engine_.scenes.get();
    if (!scenes || !scenes->particleData || !scenes->particleHost)
        return nullptr;
    return EngineOverlayParticle::create(*scenes->particleData, *scenes->particleHost, effect, label);
}

bool EngineStillFrameHost::readDataFile(const std::string& name, std::vector<uint8_t>& out)
{
    FilePackageDBData* db = engine_.resourceDatabase.get();
    // The name is split at its last dot and the extension keeps the dot: "a.b.tga" is looked up as
    // ".tga" and "a.b". A name without a dot is refused.
    const size_t dot = name.rfind('.');
    if (!db || dot == std::string::npos)
        return false;
    const uint32_t id = db->findFile(std::string_view(name).substr(dot), std::string_view(name).substr(0, dot), "");
    if (id == 0)
        return false;
    uint32_t size = 0;
    const FileMapping* mapping = db->mapFile(id, &size);
    out.clear();
    // The bytes are copied out before unmapFile() ends the mapping. The result true means that the
    // file was found; out is left empty if the mapping has no data.
    if (mapping && mapping->data())
        out.assign(mapping->data(), mapping->data() + size);
    db->unmapFile(id);
    return true;
}

} // namespace qm

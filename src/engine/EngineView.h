#pragma once

#include "audio/SoundServices.h"
#include "render/RenderCore.h"
#include "render/shader/ShaderEngineValues.h"

namespace qm {

class EngineCore;
class SceneCameraPart;

// What the renderer, the shaders and the listener see of the current scene and its camera,
// once per frame.
FrameView engineFrameView(const EngineCore& engine);
ShaderFrameInputs engineShaderInputs(const EngineCore& engine);
SoundListenerView engineListenerView(const EngineCore& engine);
// What the shaders see of a camera (none: no camera) at that point of the time cycle.
ShaderFrameInputs cameraShaderInputs(const SceneCameraPart* camera, float timeCycle);

} // namespace qm

/*
 * Turns the events of a model's animation into script callbacks, particles and sounds. The text
 * before the first '=' selects the action and the rest is its argument, as in "footstep=left".
 * Footsteps take a further step, which builds a sound name from the ground under the foot and the
 * model's name.
 */
#include "model/Model.h"

#include "core/log/Log.h"
#include "model/ModelController.h"
#include "model/ModelHost.h"
#include "model/ModelWorld.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSurface.h"

#include <cstring>
#include <string>

namespace qm {

namespace {

constexpr size_t kMaxText = 127;
constexpr uint32_t kAllGroups = 0xffffffffu;
constexpr float kGroundProbe = 3.0f;
constexpr int32_t kCameraDialog = 9;

struct Foot {
    const char* name;
    const char* bone;
    const char* suffix;
};

constexpr Foot kFeet[] = {
    {"left", "bip01 l foot", "l"},
    {"right", "bip01 r foot", "r"},
    {"turn", "bip01", "t"},
};

std::string variableOr(ModelWorld& world, const std::string& path, const char* fallback)
{
    // A missing variable gives the fallback, but one that exists and is empty gives an empty
    // string. Paths are cut to 511 characters and values to 127.
    std::string value;
    if (!world.scriptVariable(path.substr(0, 511), value))
        return fallback;
    return value.substr(0, kMaxText);
}

} // namespace

bool Model::onAnimationEvent(const char* animation, const char* event, const FrameTimeStep& step, bool leave,
                             bool force)
{
    if (host_.controllerDebug())
        Log::info("%s(%s)|%s> %s", name_.c_str(), animation ? animation : "", leave ? "-" : "+", event ? event : "");
    // Without force, a model out of view drops the event; in the dialog camera mode it must also
    // be both visible and drawn.
    if (!force) {
        if (!(flags_ & kInView))
            return false;
        if (host_.cameraMode() == kCameraDialog && (flags_ & (kVisible | kDrawn)) != (kVisible | kDrawn))
            return false;
    }
    const std::string text = std::string(event ? event : "").substr(0, kMaxText);
    const size_t split = text.find('=');
    // Only the first '=' splits, so an argument may contain more. Text that starts with '=' stays
    // whole as the code and ends as invalid.
    const bool hasArgument = split != std::string::npos && split != 0;
    const std::string code = hasArgument ? text.substr(0, split) : text;
    const std::string argument = hasArgument ? text.substr(split + 1) : std::string();
    ModelWorld& world = host_.world();

    if (code == "action") {
        // The controller is asked first, and the script callback is posted only if there is none
        // or it declines. Leaving does nothing.
        if (!leave && !(controller_ && controller_->onAnimationEvent(argument.c_str())))
            world.postScriptEvent("callback_animation_enter", {name_, argument}, "Animation callback");
        return true;
    }
    if (code == "particle") {
        const std::string particle = name_ + "." + argument;
        // Particles hear of both entering and leaving. Model "gate" with argument "smoke" asks for
        // "gate.smoke"; a failure is logged, yet the event counts as handled.
        if (!world.runParticleEvent(particle.c_str(), leave, step))
            Log::error("Can't play object [%s] animation event: particle [%s] NOT found.", name_.c_str(),
                       particle.c_str());
        return true;
    }
    if (code == "sound") {
        if (!leave)
            world.playAutoSound3D(argument.c_str(), pose_.translation);
        return true;
    }
    if (code == "footstep")
        return leave || footstepEvent(argument.c_str());
    return Log::error("Invalid animation event code [%s] with arg [%s]", code.c_str(), argument.c_str());
}

// The footstep sound of the ground's material and the model's category, at the foot.
bool Model::footstepEvent(const char* footName)
{
    const Foot* foot = nullptr;
    for (const Foot& f : kFeet)
        if (std::strcmp(f.name, footName) == 0)
            foot = &f;
    if (!foot)
        return Log::error("Invalid animation footstep type [%s]", footName);
    // If the foot's bone is not found, the model's own pose stands in for it.
    Pose at = pose_;
    if (const int32_t bone = boneIndex(foot->bone); bone >= 0)
        boneWorldMatrix(bone, at);
    std::string surface = "default";
    if (PhysicsScene* physics = host_.physicsScene(*this))
        if (const PhysicsSurface* found = physics->surfaceBelow(at.translation, kGroundProbe, kAllGroups))
            surface = found->name;
    ModelWorld& world = host_.world();
    const std::string material =
        variableOr(world, "sounds.footstep-repository.physics-material-remap." + surface, "default");
    const std::string category = variableOr(world, "sounds.footstep-repository.object-category." + name_, "male");
    // With neither variable set, a left foot gives "fs_default(male)l_##".
    const std::string sound = "fs_" + material + "(" + category + ")" + foot->suffix + "_##";
    world.playAutoSound3D(sound.c_str(), at.translation);
    return true;
}

} // namespace qm

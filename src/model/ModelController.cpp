#include "model/ModelController.h"

#include "core/log/Log.h"
#include "model/Model.h"
#include "script/ScriptHost.h"

namespace qm {

namespace {

ModelControllerFactory g_factory = nullptr;

} // namespace

void setModelControllerFactory(ModelControllerFactory factory)
{
    g_factory = factory;
}

std::unique_ptr<ModelController> makeModelController(Model& model, int32_t type)
{
    return g_factory ? g_factory(model, type) : nullptr;
}

bool ModelController::setEvent(const char*, const char*)
{
    return Log::error("Controller not support optional EVENTS");
}

bool ModelController::setWalkSound(int32_t, const char*)
{
    return Log::error("Controller not support walk sound option");
}

std::string ModelController::getState(const char*) const
{
    Log::error("Controller NOT support getCUrrentState()");
    return {};
}

bool ModelController::run()
{
    return Log::error("Controller NOT support RUN");
}

bool ModelController::getEye(Pose&) const
{
    return Log::error("Controller NOT support EyeGET method()");
}

bool ModelController::stay()
{
    return Log::error("Controller NOT support NONE target type");
}

bool ModelController::go2waypoint(const char*)
{
    return Log::error("Controller NOT support WAYPOINT target type");
}

bool ModelController::follow2model(const char*, float, float)
{
    return Log::error("Controller NOT support FOLLOW target type");
}

bool ModelController::setCharacterSpeed(int32_t slot, float speed, const ScriptHost* trace)
{
    const int32_t type = getType();
    if ((type != CHARACTER && type != BOAT) || !speedSlots_) {
        if (trace)
            trace->traceCall();
        return Log::error("Invalid controller type");
    }
    if (slot < 0 || slot >= kSpeedSlots) {
        if (trace)
            trace->traceCall();
        return Log::error("Invalid controller speed target type %i", slot);
    }
    speedSlots_[slot] = speed;
    Log::info(type == CHARACTER ? "Set character [%s] speed [%i] to [%f]" : "Set boat [%s] speed [%i] to [%f]",
              model_.displayName(), slot, double(speed));
    return true;
}

} // namespace qm

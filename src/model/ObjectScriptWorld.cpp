/*
 * Answers the script calls that need the world around a model: hiding it for one sprite, testing
 * it against the path grid and the camera area, and playing a voice. Apart from voice, they reach
 * the world through the model's host and turn its signed results into a bool, where a negative
 * number is a logged failure.
 */
#include "model/ObjectScript.h"

#include "core/log/Log.h"
#include "model/Model.h"
#include "model/ModelHost.h"
#include "model/ModelWorld.h"

#include <array>
#include <cctype>

namespace qm::ObjectScript {

namespace {

constexpr float kGridRaise = 0.5f;
constexpr float kGridSpan = 2.0f;

} // namespace

bool hideSprite(Model& model, const std::string& sprite)
{
    const int32_t result = model.host().world().setSpriteHidden(model, sprite.c_str(), true);
    if (result < 0)
        return Log::error("Can't hide object [%s] for sprite [%s]: Sprite NOT found", model.displayName(),
                          sprite.c_str());
    Log::info("Script call: Hide object [%s] for sprite [%s]", model.displayName(), sprite.c_str());
    return true;
}

bool showSprite(Model& model, const std::string& sprite)
{
    const int32_t result = model.host().world().setSpriteHidden(model, sprite.c_str(), false);
    if (result < 0)
        return Log::error("Can't show object [%s] for sprite [%s]: Sprite NOT found", model.displayName(),
                          sprite.c_str());
    // Zero is a success too, only without a log line.
    if (result > 0)
        Log::info("Script call: Show object [%s] for sprite [%s]", model.displayName(), sprite.c_str());
    return true;
}

bool isOnPathGrid(Model& model)
{
    Vector3 point = model.pose().translation;
    // The raised point is used for both the query and the height test. With ground at 10, an
    // origin at 9.5 gives 0 and passes, while one at 11.5 gives 2 and fails; the origin may thus
    // lie from 0.5 below the ground to just under 1.5 above it.
    point.y += kGridRaise;
    float ground = 0.0f;
    const int32_t found = model.host().world().pathGridGround(model, point, ground);
    if (found < 0)
        return Log::error("Can't find grid [%s]", model.resource().name());
    const float above = point.y - ground;
    return found > 0 && above >= 0.0f && above < kGridSpan;
}

// The model serves only to reach the world; its own position has no influence on the answer.
bool isInCameraArea(Model& model)
{
    return model.host().world().cameraInFlaggedArea();
}

double voice(Model& model, const std::string& sound)
{
    return model.voice(sound.c_str());
}

} // namespace qm::ObjectScript

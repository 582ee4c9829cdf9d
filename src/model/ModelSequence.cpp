/*
 * Starts an animation sequence given as text on one layer of the model's animation controller and
 * turns the outcome into a bool. The two failure results are logged through tables chosen by face
 * and idle; every other result counts as success.
 */
#include "model/Model.h"

#include "core/log/Log.h"

namespace qm {

namespace {

// Indexed by [face][idle].
constexpr const char* kPlayFailed[2][2] = {
    {"Fail to play animation sequence for object [%s]", "Fail to play animation sequence IDLE for object [%s]"},
    {"Fail to play face animation sequence for object [%s]",
     "Fail to play face animation sequence IDLE for object [%s]"}};
constexpr const char* kAppendFailed[2][2] = {
    {"Fail to append animation sequence for object [%s]", "Fail to append animation sequence IDLE for object [%s]"},
    {"Fail to append face animation sequence for object [%s]",
     "Fail to append face animation sequence IDLE for object [%s]"}};

} // namespace

bool Model::sequence(const std::string& text, ModelAnimation::Layer layer, bool idle)
{
    // Every layer other than FACE shares row 0, so a failed idle append on the face layer logs
    // kAppendFailed[1][1].
    const size_t face = layer == ModelAnimation::FACE ? 1 : 0;
    // A model without an animation controller takes the same path as text that does not compile:
    // logged, then false.
    const ModelAnimation::Play result =
        animation_ ? animation_->playSequence(text, layer, idle) : ModelAnimation::Play::CompileFailed;
    if (result == ModelAnimation::Play::CompileFailed)
        return Log::error(kPlayFailed[face][idle ? 1 : 0], name_.c_str());
    if (result == ModelAnimation::Play::AppendFailed)
        return Log::error(kAppendFailed[face][idle ? 1 : 0], name_.c_str());
    return true;
}

} // namespace qm

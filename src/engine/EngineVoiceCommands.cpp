// The engine's speech and animation commands on models, by object id.
#include "engine/EngineCore.h"

#include "core/log/Log.h"
#include "model/Model.h"
#include "model/MorphInstance.h"
#include "objects/ObjectHandle.h"

namespace qm {

namespace {

// Valid channels are 0 to 4.
constexpr int32_t kChannelCount = 5;

Model* resolvedModel(uint32_t id)
{
    // Id 0 means no object and skips the handle lookup.
    return id ? dynamic_cast<Model*>(resolveObjectHandle(id)) : nullptr;
}

} // namespace

bool EngineCore::playAnimationSequence(uint32_t object, int32_t channel, const char* sequence)
{
    Model* model = resolvedModel(object);
    if (!model)
        return Log::error("Can't play animation on Zero object");
    if (channel < 0 || channel >= kChannelCount)
        return Log::error("Can't play animation on invalid channel [%i]", channel);
    // Stopped only after both checks, so a bad id or channel leaves the model's controller
    // running.
    if (ModelController* controller = model->controller())
        controller->stop();
    // Channels 0, 1 and 2 drive the body layer, 3 and 4 the face.
    const ModelAnimation::Layer layer = channel < 3 ? ModelAnimation::BODY : ModelAnimation::FACE;
    // A null sequence is passed on as an empty string. Channel 2 still picks BODY, channel 3 is
    // the first to pick FACE.
    return model->sequence(sequence ? sequence : "", layer, false);
}

bool object_voice(uint32_t id, const char* voice)
{
    Model* model = resolvedModel(id);
    if (!model)
        return Log::error("object_voice: Can't find model link [%08X] object", id);
    // voice() returns a number, and only a value above zero counts as success.
    return model->voice(voice ? voice : "") > 0.0;
}

bool test_voice(uint32_t id)
{
    const Model* model = resolvedModel(id);
    if (!model)
        return Log::error("test_voice: Can't find model link [%08X] object", id);
    // A model without a morph instance isn't speaking, and one that has it must also carry the
    // PLAYING flag.
    return model->morph() && (model->morph()->flags() & MorphInstance::PLAYING) != 0;
}

bool stop_voice(uint32_t id)
{
    Model* model = resolvedModel(id);
    if (!model)
        return Log::error("stop_voice: Can't find model link [%08X] object", id);
    // Speech is stopped by releasing the morph instance whose flag test_voice() reads.
    return model->releaseMorph();
}

} // namespace qm

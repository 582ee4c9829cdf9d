/*
 * Makes a model speak: voice() replaces the current morph with one for the sound, plays it and
 * returns its duration, and updateMorph() then passes sampled weights to the skeleton. A model
 * holds at most one morph, and releaseMorph() takes it down in the order stop, pop, destroy.
 */
#include "model/Model.h"

#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "model/ModelHost.h"
#include "model/MorphDataManager.h"
#include "model/MorphInstance.h"

namespace qm {

bool Model::createMorph(const char* name)
{
    if (!(flags_ & kVisible))
        return Log::error("Can't create morph for invisible object [%s]", name_.c_str());
    if (morph_)
        return Log::error("Can't create model [%s] morph [%s]: First release old morph [%s]", name_.c_str(), name,
                          morph_->record().name());
    MorphDataManager* morphs = host_.morphs();
    if (morphs)
        morph_ = MorphInstance::create(morphs->findOrCreate(name), *this);
    if (!morph_)
        return Log::error("Fail to create morph [%s] for object [%s]", name, name_.c_str());
    // The morph takes its reference here only if the model is pushed. As play() refuses a morph
    // without one, voice() on a visible model that is not pushed logs an error and returns 0.
    if ((flags_ & kPushed) && !morph_->push()) {
        morph_.reset();
        return Log::error("Fail to create morph [%s] for object [%s]", name, name_.c_str());
    }
    return true;
}

bool Model::releaseMorph()
{
    if (morph_) {
        if (morph_->flags() & MorphInstance::PLAYING && morph_->flags() & MorphInstance::PUSHED)
            morph_->stop();
        if (morph_->flags() & MorphInstance::PUSHED)
            morph_->pop();
        morph_.reset();
    }
    // Done even when there was no morph, so no mouth shape stays behind.
    skeleton_.setMorphWeights({});
    return true;
}

double Model::voice(const char* sound)
{
    if (!(flags_ & kVisible)) {
        Log::error("Can't play voice [%s] invisible object [%s]", sound, name_.c_str());
        return 0.0;
    }
    releaseMorph();
    if (!createMorph(sound))
        return 0.0;
    if (!morph_->play()) {
        releaseMorph();
        Log::error("Can't play morph [%s] for model [%s]", sound, name_.c_str());
        return 0.0;
    }
    return morph_->duration();
}

void Model::updateMorph(const FrameTimeStep& step)
{
    // Kept up to date without a morph too, because writeState measures the morph's start against
    // it.
    clock_ = step.game.time;
    if (!morph_)
        return;
    MorphFrame weights{};
    // When sampling fails the skeleton keeps its previous weights.
    if (morph_->sample(step.game.time, weights))
        skeleton_.setMorphWeights(weights);
}

} // namespace qm

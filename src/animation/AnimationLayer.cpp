/*
 * Lines up the items of a sequence as instances that fade into one another. playSequence passes
 * the items on in order, and each startItem times its fades from what is left of the last instance
 * in the list, so neither the order of items nor that of instances may change. The layer's own
 * envelope measures when the background sequence is due again. The layer owns its instances and
 * passes push, pop and release on to them.
 */
#include "animation/AnimationLayer.h"

#include "animation/AnimationDataManager.h"
#include "animation/AnimationOwner.h"
#include "core/log/Log.h"

#include <algorithm>

namespace qm {

// An envelope that is active and above zero keeps its clock, so something already audible does not
// drop back to silence.
void restartEnvelopeClock(BlenderHeader& envelope)
{
    if (envelope.value != 0.0f && envelope.active)
        return;
    envelope.active = true;
    envelope.elapsed = 0.0;
    envelope.value = 0.0f;
}

bool AnimationLayer::playSequence(const AnimationSequence& sequence, uint32_t channel, bool returnToBackground,
                                  bool replaying, bool reuseSame)
{
    // A replay leaves the stored background alone and takes returnToBackground as given. Otherwise
    // a background sequence, or one asked to return, becomes the new background, and any other
    // sequence returns to the stored one if there is one.
    if (!replaying) {
        if (returnToBackground || (sequence.flags & AnimationSequence::BACKGROUND)) {
            backgroundChannel = int32_t(channel);
            background.copyItems(sequence);
            returnToBackground = true;
        } else {
            returnToBackground = !background.items.empty();
        }
    }
    bool ok = true;
    const std::vector<AnimationSequenceItem>& items = sequence.items;
    for (size_t i = 0; i < items.size(); ++i) {
        const AnimationSequenceItem* next = i + 1 < items.size() ? &items[i + 1] : nullptr;
        // A failed item is noted, but the items after it are still started.
        if (!startItem(items[i], next, i == 0, channel, returnToBackground && !next, reuseSame))
            ok = false;
    }
    return ok;
}

// returnToBackground is given to the last item only.
bool AnimationLayer::startItem(const AnimationSequenceItem& item, const AnimationSequenceItem* next, bool first,
                               uint32_t channel, bool returnToBackground, bool reuseSame)
{
    // A low of 1 equals the high set below, so there is no rise from silence. This is used when
    // the item has no fade period or the layer was empty.
    float low = item.period == 0.0 ? 1.0f : 0.0f;
    if (first && !instances.empty()) {
        time = item.period;
        // Must run before the new instance joins the list, or that one would be faded out too.
        fadeOutAll(item.period);
    } else if (first) {
        low = 1.0f;
    }
    AnimationInstance* reused = nullptr;
    // Only the last instance can be reused, and only at the same speed. It keeps its position, and
    // its envelope is set up anew below.
    if (reuseSame && !instances.empty() && instances.back()->name() == item.name &&
        double(instances.back()->speed) == item.speed) {
        reused = instances.back().get();
        if (instances.size() == 1)
            time = 0.0;
    }
    const double d = item.duration();
    time += d;
    // The time left to the last instance: an end of 4 with 1.5 elapsed gives 2.5. It has to be
    // read before startInstance appends a new last instance. A reused instance or an empty layer
    // begins at once.
    const double o = reused || instances.empty()
        ? 0.0
        : std::max(0.0, instances.back()->envelope.end - instances.back()->envelope.elapsed);
    AnimationInstance* instance = reused;
    if (!instance) {
        const bool reverse = (item.flags & AnimationSequenceItem::REVERSE) != 0;
        // A start of 1 in a length of 4 becomes 0.25, or 0.75 when played in reverse;
        // START_FRACTION marks a start that is already a fraction.
        double start = (item.flags & AnimationSequenceItem::START_FRACTION) ? item.start : item.start / item.length;
        if (reverse)
            start = 1.0 - start;
        const uint32_t flags = (reverse ? AnimationInstance::BACK_DIRECTION : 0u) |
            ((item.flags & AnimationSequenceItem::LOOPS) ? AnimationInstance::LOOP : 0u);
        instance = startInstance({item.name, float(item.speed), start, flags, channel});
        if (!instance)
            return true;
    }
    BlenderHeader& e = instance->envelope;
    e.low = low;
    e.high = 1.0f;
    e.beginFadeIn(o, item.period);
    // Only an item with a successor gets a fade-out, over the successor's period. With 3 of its
    // own and 2.5 left before it, the value passed is 5.5.
    if (next && d + o >= 0.0) {
        e.low = low;
        e.beginFadeOut(d + o, next->period);
    }
    restartEnvelopeClock(e);
    if (returnToBackground)
        armBackground(low, d + o);
    // On a pushed model the bones are matched now, so a mismatch shows up here. Otherwise
    // initialising waits for push or update. The failed instance is the one just appended, which
    // is why the last entry is removed.
    if (!reused && owner_.modelPushed() && !(instance->flags() & AnimationInstance::INITIALISED) &&
        !instance->initialise()) {
        Log::error("\r\n\r\nCan't use animation [%s] for model [%s] (object [%s]) - bone name's DIFFERENT",
            item.name.c_str(), owner_.modelResourceName(), owner_.objectName());
        instances.back()->release();
        instances.pop_back();
        return false;
    }
    return true;
}

// Playing instances fade out over the period from now; silent ones are reset.
void AnimationLayer::fadeOutAll(double period)
{
    for (const std::unique_ptr<AnimationInstance>& instance : instances) {
        BlenderHeader& e = instance->envelope;
        if (e.active && e.value != 0.0f) {
            e.low = 0.0f;
            e.beginFadeIn(0.0, 0.0);
            e.low = 0.0f;
            e.beginFadeOut(0.0, period);
            restartEnvelopeClock(e);
        } else {
            // Switching the envelope off keeps update from advancing this instance, and its
            // resource is given back now.
            instance->reset();
            e.active = false;
            if ((instance->flags() & AnimationInstance::INITIALISED) && instance->resourcePushed())
                instance->pop();
        }
    }
}

AnimationInstance* AnimationLayer::startInstance(const InstanceStart& s)
{
    std::unique_ptr<AnimationInstance> instance =
        AnimationInstance::create(animations_.findOrCreate(s.name), owner_, s.flags);
    if (!instance) {
        Log::error("Fail create animation [%s]", s.name.c_str());
        return nullptr;
    }
    instance->setChannel(s.channel);
    // An inactive envelope is what makes restartEnvelopeClock start it from zero in startItem.
    instance->envelope.active = false;
    // Goes before setStart, because it moves the position to 0 or 1 and would wipe out the chosen
    // start.
    instance->resetDirection(s.flags, false);
    instance->clearFlags(AnimationInstance::CHANGED);
    instance->setStart(s.start);
    instance->setSpeed(s.speed);
    instances.push_back(std::move(instance));
    // The pointer survives growth of the list, since the list holds owning pointers, but not
    // removal of the instance.
    return instances.back().get();
}

// When the sequence's time is over, the layer plays its background sequence again.
void AnimationLayer::armBackground(float low, double end)
{
    // Switched off first so that the clock restarts even if an earlier countdown is still running.
    envelope.active = false;
    envelope.value = 0.0f;
    envelope.low = low;
    envelope.high = 1.0f;
    envelope.beginFadeIn(0.0, 0.0);
    envelope.beginFadeOut(end, 0.0);
    restartEnvelopeClock(envelope);
}

bool AnimationLayer::push()
{
    bool ok = true;
    for (const std::unique_ptr<AnimationInstance>& instance : instances) {
        // Instances already pushed are skipped, as a second push would log an error and fail. One
        // failure does not stop the rest.
        if (!instance->resourcePushed() && !instance->push())
            ok = false;
    }
    return ok;
}

bool AnimationLayer::pop()
{
    bool ok = true;
    for (const std::unique_ptr<AnimationInstance>& instance : instances) {
        if (instance->resourcePushed() && !instance->pop())
            ok = false;
    }
    return ok;
}

void AnimationLayer::release()
{
    // With no background items left, a later ordinary sequence has nothing to return to.
    background.items.clear();
    // Each instance is released before it is destroyed, since its destructor logs an error if it
    // is still initialised.
    for (const std::unique_ptr<AnimationInstance>& instance : instances)
        instance->release();
    instances.clear();
}

// New instances are appended, so this finds the oldest initialised one of the channel, whether or
// not it is audible.
const AnimationInstance* AnimationLayer::firstOfChannel(uint32_t channel) const
{
    for (const std::unique_ptr<AnimationInstance>& instance : instances) {
        if (instance->channel() == channel && (instance->flags() & AnimationInstance::INITIALISED))
            return instance.get();
    }
    return nullptr;
}

float AnimationLayer::channelSpeed(uint32_t channel) const
{
    const AnimationInstance* i = firstOfChannel(channel);
    return i ? i->speed : 0.0f;
}

float AnimationLayer::channelDirection(uint32_t channel) const
{
    const AnimationInstance* i = firstOfChannel(channel);
    return i ? i->direction : 0.0f;
}

// A result of 0 can mean either the start of the animation or no initialised instance on the
// channel.
double AnimationLayer::channelPosition(uint32_t channel) const
{
    const AnimationInstance* i = firstOfChannel(channel);
    return i ? i->position : 0.0;
}

} // namespace qm

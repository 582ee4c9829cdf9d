/*
 * Plays one animation on one model by turning time into a position from 0 to 1, and that into two
 * neighbouring frames and a fraction. initialise needs the animation's data and matches its tracks
 * to the skeleton's bones; push and update call it on demand. Each update moves the envelope
 * first, then runs the events of the stretch covered by the previous advance, and only then
 * advances. release must come before destruction, because it removes the particles that initialise
 * started.
 */
#include "animation/AnimationInstance.h"

#include "animation/AnimationOwner.h"
#include "animation/KzAnimData.h"
#include "core/log/Log.h"
#include "core/math/Random.h"
#include "core/text/FixedText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qm {
namespace {

constexpr double kFramesPerSecond = 25.0;

// Wraps into [0, 1] as repeated whole passes would: 1.03 -> 0.03, 2.0 -> 1.0, -0.2 -> 0.8.
double wrapPosition(double p)
{
    // Subtracting ceil(p) - 1 instead of floor(p) leaves a whole number at the end of the
    // animation: 2.0 - (2 - 1) = 1.0, not 0.
    if (p > 1.0)
        return p - (std::ceil(p) - 1.0);
    if (p < 0.0)
        return p - std::floor(p);
    return p;
}

} // namespace

double clampPosition(double p)
{
    // NaN needs its own test, since its comparisons are all false and clamp would hand it back
    // unchanged.
    return std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
}

// PUSHED is never stored: flags() derives it from the resource user's own state.
AnimationInstance::AnimationInstance(ResourceRecord<KzAnimData>& animation, AnimationOwner& owner, uint32_t flags)
    : animation_(&animation), owner_(owner), name_(fixedText(animation.name())), flags_(flags & ~uint32_t(PUSHED))
{
}

AnimationInstance::~AnimationInstance()
{
    // This only logs. Particles of an instance that is still initialised are not removed here.
    if (flags_ & INITIALISED)
        messageOf("Release before desctructor call");
    if (resourcePushed()) {
        messageOf("Pop before desctructor call");
        animation_->popReference(*this); // the record must not keep a freed user
    }
}

std::unique_ptr<AnimationInstance> AnimationInstance::create(ResourceRecord<KzAnimData>& animation,
                                                             AnimationOwner& owner, uint32_t flags)
{
    return std::make_unique<AnimationInstance>(animation, owner, flags);
}

void AnimationInstance::messageOf(const char* what) const
{
    Log::error("Animation [%s]->[%s] (%s): %s", name_.c_str(), owner_.objectName(), owner_.modelResourceName(), what);
}

KzAnimData* AnimationInstance::data()
{
    ResourceEntry<KzAnimData>& entry = animation_->entry();
    // The header is loaded on first need, and an entry already marked unavailable is not tried
    // again.
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    return entry.data();
}

bool AnimationInstance::initialise()
{
    if (flags_ & FAILED)
        return false;
    if (flags_ & INITIALISED) {
        messageOf("Can't initialize twice: already initialized");
        return false;
    }
    const KzAnimData* anim = data();
    if (!anim) {
        // FAILED makes every later attempt return at once, without asking for the data again.
        flags_ |= FAILED;
        return false;
    }
    // FAILED is not set here, so a skeleton with no matching bone is tried again on the next call.
    if (!remap())
        return false;
    // 26 frames give a last frame of 25 and an inverse of 0.04.
    lastFrame = int32_t(anim->frameCount) - 1;
    // A one-frame animation has no length to travel: it stays on its frame.
    inverseLastFrame = lastFrame > 0 ? 1.0 / double(lastFrame) : 0.0;
    // The position is kept so that an earlier setStart holds, unless RANDOM_POSITION replaces it.
    resetDirection(flags_, true);
    flags_ &= ~uint32_t(CHANGED);
    for (const ParticleLink& link : anim->particleLinks)
        owner_.startAnimationParticle(link);
    flags_ |= INITIALISED;
    flags_ = anim->events.empty() ? flags_ & ~uint32_t(HAS_EVENTS) : flags_ | HAS_EVENTS;
    return true;
}

// Each skeleton bone gets its own track, else the track "object:bone", else none.
bool AnimationInstance::remap()
{
    const AnimatedSkeleton& skeleton = owner_.skeleton();
    remap_.clear();
    // An empty map counts as success here, but sample then drives no bone until remap runs again
    // on a synchronised skeleton.
    if (skeleton.needsSynchronising())
        return true;
    const KzAnimData* anim = data();
    if (!anim)
        return false;
    bool any = false;
    for (int32_t b = 0; b < skeleton.boneCount(); ++b) {
        const std::string_view bone = skeleton.boneName(b);
        int32_t track = anim->findTrack(bone);
        if (track < 0)
            track = anim->findTrack(std::string(owner_.objectName()) + ":" + std::string(bone));
        // Bones without a track store their negative result too, because sample indexes the map by
        // bone number.
        remap_.push_back(track);
        any = any || track >= 0;
    }
    // One matched bone is enough; only a skeleton with no match at all is refused.
    return any;
}

bool AnimationInstance::push()
{
    if (!(flags_ & INITIALISED) && !initialise()) {
        messageOf("Can't push animation on stack: Initialize first");
        return false;
    }
    if (resourcePushed()) {
        messageOf("Can't push animation on stack: Already registered");
        return false;
    }
    return animation_->pushReference(*this);
}

bool AnimationInstance::pop()
{
    if (!resourcePushed()) {
        messageOf("Can't pop animation from stack: Push first");
        return false;
    }
    return animation_->popReference(*this);
}

void AnimationInstance::release()
{
    if (resourcePushed())
        pop();
    if (const KzAnimData* anim = (flags_ & INITIALISED) ? animation_->entry().data() : nullptr) {
        for (const ParticleLink& link : anim->particleLinks)
            owner_.removeAnimationParticle(link);
    }
    flags_ &= ~uint32_t(INITIALISED);
}

void AnimationInstance::resetDirection(uint32_t flags, bool keepPosition)
{
    direction = 1.0f;
    // Six of the ten remainders, 0 to 5, pick backward, so it comes up about 60 % of the time.
    // BACK_DIRECTION then turns the outcome round.
    if (flags & RANDOM_DIRECTION)
        direction = std::rand() % 10 <= 5 ? -1.0f : 1.0f;
    if (flags & BACK_DIRECTION)
        direction = -direction;
    if (!keepPosition)
        position = (flags & BACK_DIRECTION) ? 1.0 : 0.0;
    // Comes last, so it overrides a kept position as well.
    if (flags & RANDOM_POSITION)
        position = randomUnit();
}

void AnimationInstance::reset()
{
    envelope.value = 0.0f;
    position = previousPosition = direction > 0.0f ? 0.0 : 1.0;
    rootMotion.reset();
}

void AnimationInstance::setStart(double start)
{
    if (start == position)
        return;
    position = start;
    flags_ &= ~uint32_t(CHANGED);
    // The frames still belong to the old position, since only advance places them; root motion is
    // measured from there.
    if (!rootMotion.previousSet()) {
        rootMotion.previousFrameA = frameA;
        rootMotion.previousFrameB = frameB;
        rootMotion.previousFraction = fraction;
    }
}

void AnimationInstance::setSpeed(float value)
{
    if (value == speed)
        return;
    speed = value;
    flags_ &= ~uint32_t(CHANGED);
}

bool AnimationInstance::update(double step, bool noEvents)
{
    // Read before the flag is cleared below: it lets a stopped instance advance once after
    // loading.
    const bool restored = (flags_ & RESTORED) != 0;
    envelope.update(step);
    // A finished envelope rewinds the instance and gives up its reference to the resource, but
    // leaves it initialised.
    if (!envelope.active) {
        reset();
        if ((flags_ & INITIALISED) && resourcePushed())
            pop();
        return true;
    }
    if (!(flags_ & INITIALISED) && !initialise()) {
        reset();
        return false;
    }
    // Events need more than 0.7 of the envelope. A stretch played below that is not made up for
    // later.
    if (!noEvents && envelope.value > 0.7f && (flags_ & HAS_EVENTS))
        runEvents();
    flags_ &= ~uint32_t(UPDATED | RESTORED);
    // A silent instance keeps its position; time does not pass for it.
    if (envelope.value == 0.0f)
        return true;
    // Frames of -1 have not been placed yet, and a step of zero places them without moving.
    if (frameA == -1 || frameB == -1)
        advance(0.0);
    // The start of the motion must be noted before advance replaces the frames.
    if (!rootMotion.previousSet()) {
        rootMotion.previousFrameA = frameA;
        rootMotion.previousFrameB = frameB;
        rootMotion.previousFraction = fraction;
    }
    if ((flags_ & STOPPED) && !restored)
        return true;
    advance(step);
    return true;
}

// Events are seen only while the position grows; the first 64 have a bit each.
void AnimationInstance::runEvents()
{
    const KzAnimData* anim = animation_->entry().data();
    if (!anim)
        return;
    // With a last frame of 40, moving from 0.5 to 0.75 covers frames 20 to 30. Both ends count, so
    // frame 20 can fall into two updates in a row, and the event's bit stops its enter call from
    // running twice.
    const int64_t from = int64_t(double(lastFrame) * clampPosition(previousPosition));
    const int64_t to = int64_t(double(lastFrame) * clampPosition(position));
    for (size_t i = 0; i < anim->events.size(); ++i) {
        const AnimationEvent& event = anim->events[i];
        const uint64_t bit = i < size_t(kEventBits) ? uint64_t(1) << i : 0;
        if (from <= event.enter && event.enter <= to && !(eventMask & bit)) {
            if (!bit) {
                Log::error("Can't set bit %i: out of data range [0..%i]", int32_t(i), kEventBits);
                continue;
            }
            owner_.runAnimationEvent(name_.c_str(), event, true);
            eventMask |= bit;
        }
        // Tested after the enter frame, so a short event can start and finish in one update.
        // Leaving is reported only if entering was.
        if (bit && from <= event.leave && event.leave <= to && (eventMask & bit)) {
            owner_.runAnimationEvent(name_.c_str(), event, false);
            eventMask &= ~bit;
        }
    }
}

void AnimationInstance::advance(double step)
{
    previousPosition = position;
    // At speed 1, a step of 0.04 over 26 frames adds 0.04 * 0.04 * 25 = 0.04, which is one frame.
    // A one-frame animation has an inverse of 0 and stays put.
    position += double(speed) * double(direction) * step * inverseLastFrame * kFramesPerSecond;
    // Wrapping infinity would give NaN and so position 0; left alone, it is clamped to the end it
    // ran towards.
    if ((flags_ & LOOP) && std::isfinite(position))
        position = wrapPosition(position);
    position = clampPosition(position);
    placeFrames();
}

void AnimationInstance::placeFrames()
{
    // With a last frame of 25, position 0.5 gives frames 12 and 13 and a fraction of 25 * (0.5 -
    // 0.48) = 0.5. At position 1, frameB is one above lastFrame.
    frameA = int32_t(double(lastFrame) * position);
    frameB = frameA + 1;
    fraction = double(lastFrame) * (position - double(frameA) * inverseLastFrame);
}

} // namespace qm

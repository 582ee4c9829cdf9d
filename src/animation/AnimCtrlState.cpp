/*
 * Turns five state values into animation sequences, at most one started per control channel in an
 * update. The setters check and store a value and mark the state changed; update() then loads the
 * rules map if needed, picks the best rule for each channel and passes its sequence to the model's
 * animator. active_ remembers each channel's rule, so an unchanged choice is not started again.
 * Nothing starts until both ENABLED and HAS_RULES are set.
 */
#include "animation/AnimCtrlState.h"

#include "animation/AnimCtrlRulesManager.h"
#include "animation/AnimationSequence.h"
#include "animation/ModelAnimator.h"
#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/Model.h"
#include "model/ModelHost.h"
#include "model/ModelWorld.h"

namespace qm {

namespace {

constexpr size_t kFaceChannel = 3;
constexpr uint16_t kMaxName = 127;

// Row: the channel being chosen; a set column names a channel that blocks it.
constexpr bool kExcludedBy[5][5] = {
    {true, true, true, false, false},
    {false, true, false, false, false},
    {false, false, true, false, false},
    {},
    {},
};

// Ties go to the earlier rule, and a score of 0 never wins: scores 0, 14, 14 give index 1. With no
// match, or no rules at all, the result is kNoRule.
int32_t bestRule(const std::vector<AnimCtrlRule>& rules, const std::array<int32_t, 5>& state)
{
    int32_t best = AnimCtrlState::kNoRule;
    int32_t bestScore = 0;
    for (size_t r = 0; r < rules.size(); ++r) {
        const int32_t score = rules[r].score(state);
        if (score > bestScore) {
            bestScore = score;
            best = int32_t(r);
        }
    }
    return best;
}

} // namespace

AnimCtrlState::AnimCtrlState(Model& owner, AnimCtrlRulesManager& rules) : owner_(owner), rules_(rules) {}

// Each value is checked by itself: a refused one is logged and keeps its old value, while the
// others still apply.
void AnimCtrlState::setState(const Request& requested)
{
    setEnabled(requested.enabled);
    setStance(requested.values[STANCE]);
    setMovement(requested.values[MOVEMENT]);
    setDirection(requested.values[DIRECTION]);
    setAction(requested.values[ACTION]);
    setLook(requested.values[LOOK]);
}

bool AnimCtrlState::setPlain(Field field, int32_t value, int32_t limit, const char* message, uint32_t changeTo)
{
    if (value < 0 || value > limit)
        return Log::error("%s", message);
    // Setting the same value again leaves change_ alone, so update() has nothing to redo.
    if (values_[field] != value) {
        values_[field] = value;
        change_ = changeTo;
    }
    return true;
}

bool AnimCtrlState::setStance(int32_t value)
{
    return setPlain(STANCE, value, 2, "invalid animation state AC_STANCE value", CHANGED);
}

bool AnimCtrlState::setMovement(int32_t value)
{
    if (value < 0 || value > 6)
        return Log::error("invalid animation state AC_MOVEMENT value");
    const int32_t old = values_[MOVEMENT];
    if (old == value)
        return true;
    values_[MOVEMENT] = value;
    change_ = CHANGED;
    // A direct step between 2 and 3 is marked so that startChannel() can override the first item's
    // period; going from 2 to 0 and then to 3 is not such a step.
    if (old == 3 && value == 2)
        change_ |= RUN_TO_WALK;
    else if (old == 2 && value == 3)
        change_ |= WALK_TO_RUN;
    return true;
}

bool AnimCtrlState::setDirection(int32_t value)
{
    return setPlain(DIRECTION, value, 8, "invalid animation state AC_DIRECTION value", CHANGED);
}

bool AnimCtrlState::setAction(int32_t value)
{
    return setPlain(ACTION, value, 13, "invalid animation state AC_ACTION value", CHANGED);
}

bool AnimCtrlState::setLook(int32_t value)
{
    return setPlain(LOOK, value, 2, "invalid animation state AC_LOOK value", CHANGED);
}

void AnimCtrlState::setEnabled(bool enabled)
{
    const bool was = (flags_ & ENABLED) != 0;
    if (enabled) {
        flags_ |= ENABLED;
    } else {
        flags_ &= ~ENABLED;
        // Makes the first update after enabling again choose its rules afresh.
        change_ |= CHANGED;
    }
    if (was != enabled)
        resetChannels();
}

void AnimCtrlState::resetChannels()
{
    // kReset equals neither kNoRule nor a rule index, so the next choice counts as new for every
    // channel.
    active_.fill(kReset);
    period_.fill(0.0f);
    duration_.fill(0.0f);
}

void AnimCtrlState::setRulesMap(const std::string& name)
{
    // Cut to the same limit that save() and load() use for the name.
    rulesMap_ = name.substr(0, kMaxName);
    rules_.findOrCreate(rulesMap_);
    flags_ |= HAS_RULES;
}

// Reading clears the flag, so several starts before one call are reported once.
bool AnimCtrlState::takeStarted()
{
    const bool was = started_;
    started_ = false;
    return was;
}

bool AnimCtrlState::update()
{
    // Being disabled or having no map is not a failure.
    if ((flags_ & (ENABLED | HAS_RULES)) != (ENABLED | HAS_RULES))
        return true;
    ResourceEntry<AnimCtrlRulesData>& entry = rules_.findOrCreate(rulesMap_).entry();
    // Loading comes before the change test, so a failed load leaves CHANGED set and the next
    // update tries again.
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.loadHeader(nullptr))
        return false;
    if (!entry.data())
        return false;
    if (!(change_ & CHANGED))
        return true;
    // Only CHANGED is cleared; startChannel() still needs the walk and run bits below.
    change_ &= ~CHANGED;
    const AnimCtrlRulesData& map = *entry.data();
    bool result = true;
    for (size_t i = 0; i < kChannels; ++i) {
        int32_t best = bestRule(map.channels[i], values_);
        // A channel never blocks itself. By the table only channel 0 can be blocked, by 1 or 2,
        // and as it is decided first it sees the rules they held after the previous update.
        for (size_t j = 0; j < kChannels && best >= 0; ++j)
            if (j != i && kExcludedBy[i][j] && active_[j] >= 1)
                best = kNoRule;
        if (best == active_[i])
            continue;
        active_[i] = best;
        // Nothing is sent to the animator, so whatever the channel was playing is not stopped
        // here.
        if (best < 0)
            continue;
        const AnimCtrlRule& rule = map.channels[i][size_t(best)];
        // A copy, because attachChild() renames items and startChannel() may change a period,
        // while the map must stay as loaded.
        AnimationSequence sequence;
        sequence.flags = rule.flags;
        sequence.items = rule.items;
        if (i == 0 && values_[STANCE] == kStanceAttached && !attachChild(sequence))
            return false;
        if (!startChannel(i, sequence))
            result = false;
    }
    return result;
}

// The stance of a model carrying another: the items play the child's variant of each
// animation, named with the child's name appended.
bool AnimCtrlState::attachChild(AnimationSequence& sequence)
{
    GameObject* child = owner_.host().world().attachedChild(owner_);
    if (!child)
        return Log::error("Stand Item require attached child object for model [%s] (%s)", owner_.displayName(),
                          owner_.resource().name());
    auto* animator = dynamic_cast<ModelAnimator*>(owner_.animation());
    // Without a model animator the lookup stays empty, and the first item then fails as not found.
    const AnimationLookup lookup = animator ? animationLookup(animator->animations()) : AnimationLookup{};
    for (AnimationSequenceItem& item : sequence.items) {
        // For example, item "stand" with a child named "box" looks for "standbox".
        item.name = (item.name + child->displayName()).substr(0, kMaxName);
        const std::optional<AnimationFacts> facts = lookup ? lookup(item.name) : std::nullopt;
        if (!facts)
            return Log::error("Can't find animation [%s] for object [%s] (%s)", item.name.c_str(),
                              owner_.displayName(), owner_.resource().name());
        // The rule's length belongs to the plain animation, so it is worked out anew at 0.04 per
        // frame: 50 frames give 2.0.
        item.length = facts->frameCount * 0.04;
    }
    return true;
}

bool AnimCtrlState::startChannel(size_t channel, AnimationSequence& sequence)
{
    if (!sequence.items.empty()) {
        AnimationSequenceItem& first = sequence.items.front();
        if (change_ & (WALK_TO_RUN | RUN_TO_WALK))
            first.period = 1.0;
        // Both values describe the first item only; an empty sequence leaves the channel's old
        // ones.
        period_[channel] = float(first.period);
        duration_[channel] = float(first.duration());
    }
    auto* animator = dynamic_cast<ModelAnimator*>(owner_.animation());
    // Channel 3 plays on the face layer, the others on the body.
    const ModelAnimation::Layer layer = channel == kFaceChannel ? ModelAnimation::FACE : ModelAnimation::BODY;
    if (!animator || !animator->playCompiled(sequence, layer, uint32_t(channel), false, true, true))
        return Log::error("Fail to append control animation sequence for object [%s]", owner_.displayName());
    started_ = true;
    return true;
}

// load() reads the fields in this same order. started_ is not saved.
int32_t AnimCtrlState::save(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(change_);
    for (int32_t v : values_)
        out.i32(v);
    out.u32(flags_);
    for (int32_t v : active_)
        out.i32(v);
    for (float v : period_)
        out.f32(v);
    for (float v : duration_)
        out.f32(v);
    out.shortLengthString(rulesMap_, kMaxName);
    return out.result();
}

int32_t AnimCtrlState::load(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    // Everything is read into locals first, so a short or broken stream returns -1 with the
    // present state untouched.
    const uint32_t change = in.u32();
    std::array<int32_t, FIELD_COUNT> values{};
    for (int32_t& v : values)
        v = in.i32();
    const uint32_t flags = in.u32();
    std::array<int32_t, kChannels> active{};
    std::array<float, kChannels> period{}, duration{};
    for (int32_t& v : active)
        v = in.i32();
    for (float& v : period)
        v = in.f32();
    for (float& v : duration)
        v = in.f32();
    std::string name = in.shortLengthString(kMaxName);
    if (in.failed())
        return -1;
    // The saved values pass the setters' checks; the saved change flags win afterwards.
    setStance(values[STANCE]);
    setMovement(values[MOVEMENT]);
    setDirection(values[DIRECTION]);
    setAction(values[ACTION]);
    setLook(values[LOOK]);
    change_ = change;
    // Restored whole, HAS_RULES included, so update() can find the map by its saved name without a
    // call to setRulesMap().
    flags_ = flags;
    // With the saved rules back in place, a channel whose best rule is still the same is not
    // started again.
    active_ = active;
    period_ = period;
    duration_ = duration;
    rulesMap_ = std::move(name);
    return stream.tell() - start;
}

} // namespace qm

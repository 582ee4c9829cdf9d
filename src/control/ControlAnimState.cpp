/*
 * Puts one interface over two cases: an AnimCtrlState driven by the engine's rules, or plain
 * stored values when there is no rules manager. The constructor chooses once, and state_ being
 * null marks the second case from then on. Setters write the stored values as well, while getters
 * prefer state_ when it exists. save() and load() keep one record layout for both cases.
 */
#include "control/ControlAnimState.h"

#include "control/CharacterWorld.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/Model.h"

namespace qm {

namespace {

constexpr uint16_t kMaxName = 127;

} // namespace

ControlAnimState::ControlAnimState(Model& model)
{
    if (AnimCtrlRulesManager* rules = characterWorld().animationRules()) {
        state_ = std::make_unique<AnimCtrlState>(model, *rules);
        // Passes the initial values on to the new state, so both start from the same stance and
        // look.
        for (size_t f = 0; f < values_.size(); ++f)
            set(Field(f), values_[f]);
        state_->setRulesMap(model.resource().name());
        state_->setEnabled(false);
    }
}

ControlAnimState::~ControlAnimState() = default;

void ControlAnimState::enable(bool on)
{
    enabled_ = on;
    if (state_)
        state_->setEnabled(on);
}

void ControlAnimState::set(Field field, int32_t value)
{
    values_[field] = value;
    if (!state_)
        return;
    switch (field) {
    case AnimCtrlState::STANCE: state_->setStance(value); break;
    case AnimCtrlState::MOVEMENT: state_->setMovement(value); break;
    case AnimCtrlState::DIRECTION: state_->setDirection(value); break;
    case AnimCtrlState::ACTION: state_->setAction(value); break;
    default: state_->setLook(value); break;
    }
}

// With a state_, its own value counts: load() then fills only state_, and values_ can be out of
// date.
int32_t ControlAnimState::value(Field field) const
{
    return state_ ? state_->value(field) : values_[field];
}

void ControlAnimState::update()
{
    if (state_)
        state_->update();
}

// Without a state_ both times are 0, so callers must take 0 as nothing to wait for and not divide
// by it.
float ControlAnimState::blendTime() const
{
    return state_ ? state_->period(0) : 0.0f;
}

float ControlAnimState::length() const
{
    return state_ ? state_->duration(0) : 0.0f;
}

void ControlAnimState::setLength(float value)
{
    if (state_)
        state_->setDuration(0, value);
}

void ControlAnimState::copyTo(AnimCtrlState& out) const
{
    AnimCtrlState::Request request;
    // The flag is read from state_ where there is one, since loading can change it without
    // touching enabled_.
    request.enabled = state_ ? (state_->flags() & AnimCtrlState::ENABLED) != 0 : enabled_;
    for (size_t f = 0; f < values_.size(); ++f)
        request.values[f] = value(Field(f));
    out.setState(request);
}

void ControlAnimState::copyFrom(const AnimCtrlState& in)
{
    enable((in.flags() & AnimCtrlState::ENABLED) != 0);
    for (size_t f = 0; f < values_.size(); ++f)
        set(Field(f), in.value(Field(f)));
}

void ControlAnimState::setRulesMap(const char* name)
{
    if (state_)
        state_->setRulesMap(name ? name : "");
}

// Without rules maps: the record a fresh state writes, with the values kept here.
int32_t ControlAnimState::save(DataStream& stream) const
{
    if (state_)
        return state_->save(stream);
    StreamWriter out(stream);
    out.u32(AnimCtrlState::CHANGED);
    for (int32_t v : values_)
        out.i32(v);
    out.u32(enabled_ ? AnimCtrlState::ENABLED : 0u);
    for (size_t c = 0; c < AnimCtrlState::kChannels; ++c)
        out.i32(AnimCtrlState::kReset);
    // Two floats per channel, which with the reset number above make 12 bytes per channel; load()
    // skips exactly that many.
    out.zeros(int32_t(2 * AnimCtrlState::kChannels * sizeof(float)));
    out.shortLengthString("", kMaxName);
    return out.result();
}

int32_t ControlAnimState::load(DataStream& stream)
{
    if (state_)
        return state_->load(stream);
    const int32_t start = stream.tell();
    StreamReader in(stream);
    // The change word is read only to move past it.
    in.u32();
    std::array<int32_t, AnimCtrlState::FIELD_COUNT> values{};
    for (int32_t& v : values)
        v = in.i32();
    const uint32_t flags = in.u32();
    in.skip(int32_t(3 * AnimCtrlState::kChannels * 4));
    in.shortLengthString(kMaxName);
    if (in.failed())
        return -1;
    // Taken over only after the whole record has been read, so a failed load leaves the old values
    // and flag.
    values_ = values;
    enabled_ = (flags & AnimCtrlState::ENABLED) != 0;
    return stream.tell() - start;
}

} // namespace qm

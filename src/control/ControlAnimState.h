#pragma once

#include "animation/AnimCtrlState.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qm {

class DataStream;
class Model;

// A mover's animation control state: made over the engine's rules maps with the model's
// resource name as its map, disabled. Where no rules maps exist (tools, some tests) the
// values are kept here alone and save in the same form.
class ControlAnimState {
public:
    using Field = AnimCtrlState::Field;

    explicit ControlAnimState(Model& model);
    ~ControlAnimState();

    void enable(bool on);
    // Writes one value (change flag when it differs).
    void set(Field field, int32_t value);
    int32_t value(Field field) const;
    void update();
    // The first channel's blend time and animation length.
    float blendTime() const;
    float length() const;
    void setLength(float value);
    void copyTo(AnimCtrlState& out) const;
    void copyFrom(const AnimCtrlState& in);
    void setRulesMap(const char* name);
    int32_t save(DataStream& stream) const;
    int32_t load(DataStream& stream);

    AnimCtrlState* state() const { return state_.get(); }

private:
    std::unique_ptr<AnimCtrlState> state_;
    std::array<int32_t, AnimCtrlState::FIELD_COUNT> values_{1, 0, 0, 0, 1};
    bool enabled_ = false;
};

} // namespace qm

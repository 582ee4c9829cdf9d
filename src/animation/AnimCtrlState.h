#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qm {

class AnimCtrlRulesManager;
class DataStream;
class Model;
class ModelAnimator;
class AnimationSequence;

// A controlled model's animation state: five small enumerations and the rules map that
// turns them into animations. The controller changes the state, then updates it; the update
// starts, per control channel, the sequence of the best-matching rule.
class AnimCtrlState {
public:
    enum Field : size_t { STANCE, MOVEMENT, DIRECTION, ACTION, LOOK, FIELD_COUNT };
    static constexpr size_t kChannels = 5;
    static constexpr uint32_t ENABLED = 1u << 0;
    static constexpr uint32_t HAS_RULES = 1u << 1;
    static constexpr uint32_t CHANGED = 1u << 0;
    static constexpr uint32_t WALK_TO_RUN = 1u << 1; // movement 2 -> 3
    static constexpr uint32_t RUN_TO_WALK = 1u << 2; // movement 3 -> 2
    static constexpr int32_t kNoRule = -1;
    static constexpr int32_t kReset = -2;
    static constexpr int32_t kStanceAttached = 2;

    // What the controller asks for; copied field by field by setState.
    struct Request {
        bool enabled = true;
        std::array<int32_t, FIELD_COUNT> values{};
    };

    AnimCtrlState(Model& owner, AnimCtrlRulesManager& rules);

    void setState(const Request& requested);
    bool setStance(int32_t value);
    bool setMovement(int32_t value);
    bool setDirection(int32_t value);
    bool setAction(int32_t value);
    bool setLook(int32_t value);
    void setEnabled(bool enabled);
    void setRulesMap(const std::string& name);
    // Chooses and starts the control animations; false when the map cannot be loaded or a
    // sequence could not be started.
    bool update();
    // True once an update started a sequence; the controller takes it as its flag.
    bool takeStarted();

    int32_t save(DataStream& stream) const;
    int32_t load(DataStream& stream);

    const std::string& rulesMap() const { return rulesMap_; }
    uint32_t flags() const { return flags_; }
    uint32_t changeFlags() const { return change_; }
    int32_t value(Field field) const { return values_[field]; }
    int32_t activeRule(size_t channel) const { return active_[channel]; }
    float period(size_t channel) const { return period_[channel]; }
    float duration(size_t channel) const { return duration_[channel]; }
    // The controller counts a channel's animation length down as its states pass.
    void setDuration(size_t channel, float value) { duration_[channel] = value; }

private:
    bool setPlain(Field field, int32_t value, int32_t limit, const char* message, uint32_t changeTo);
    bool startChannel(size_t channel, AnimationSequence& sequence);
    bool attachChild(AnimationSequence& sequence);
    void resetChannels();

    Model& owner_;
    AnimCtrlRulesManager& rules_;
    std::string rulesMap_;
    uint32_t flags_ = 0;
    // A new state chooses its rules at its first update.
    uint32_t change_ = CHANGED;
    std::array<int32_t, FIELD_COUNT> values_{};
    std::array<int32_t, kChannels> active_{kReset, kReset, kReset, kReset, kReset};
    std::array<float, kChannels> period_{};
    std::array<float, kChannels> duration_{};
    bool started_ = false;
};

} // namespace qm

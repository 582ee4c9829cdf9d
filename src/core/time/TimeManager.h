#pragma once

#include "core/time/FixedTime.h"
#include "core/time/GameTime.h"
#include "core/time/WorldTime.h"

namespace qm {

class DataStream;

// The engine's clocks: game, fixed, world, and a real clock that always runs at speed 1.
class TimeManager {
public:
    static constexpr int32_t kStoppedExponent = -5;
    static constexpr int32_t kSavedSize = 95;

    TimeManager() = default;
    TimeManager(const TimeManager&) = delete;
    TimeManager& operator=(const TimeManager&) = delete;

    // Once per frame: world, fixed and game clocks at the speed factor, then the real clock.
    void update();
    // The loading screen's frame: only the world and real clocks move, at speed 1; the game
    // and fixed clocks stand still while a scene or a saved game loads.
    void advanceWorldClocks();
    void resetWorldClock() { world_.restart(); }
    // A fixed clock (QM_CLOCK=fixed:<seconds>): each update steps the world and real clocks
    // by that step whatever the time taken; 0 goes back to the counter.
    void setFixedStep(double seconds);
    double fixedStep() const { return real_.fixedStep(); }
    double speedFactor() const;

    // The save-game form (game, fixed and world clocks): bytes, or negative on a stream error.
    int32_t writeState(DataStream& stream) const;
    int32_t readState(DataStream& stream);

    GameTime& game() { return game_; }
    const GameTime& game() const { return game_; }
    FixedTime& fixed() { return fixed_; }
    const FixedTime& fixed() const { return fixed_; }
    WorldTime& world() { return world_; }
    const WorldTime& world() const { return world_; }
    WorldTime& real() { return real_; }
    const WorldTime& real() const { return real_; }

    int32_t speedExponent = 0;

private:
    GameTime game_{world_, fixed_};
    FixedTime fixed_;
    WorldTime world_;
    WorldTime real_;
};

} // namespace qm

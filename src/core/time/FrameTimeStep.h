#pragma once

namespace qm {

class TimeManager;

// One clock of a frame record: its time at the end of the current (sub-)step,
// the length of that step and the part of the frame not yet stepped.
struct ClockStep {
    double time = 0.0;
    double step = 0.0;
    double remaining = 0.0;
};

// The per-frame snapshot of the game, world and real clocks with its fixed sub-steps.
struct FrameTimeStep {
    ClockStep game;
    ClockStep world;
    ClockStep real;

    // Takes time and step of the three clocks; an override of 0 or more replaces the steps.
    void capture(const TimeManager& clocks, double override = -1.0);
    static void copyWithDelta(double override, const FrameTimeStep& source, FrameTimeStep& target);
    // Moves each clock back to the start of its excess over maxStep * scale.
    bool splitSubSteps(double maxStep, double scale);
    static void clampClock(double maxStep, double scale, ClockStep& clock);
    // Steps every clock with time remaining; true when any moved.
    bool nextSubStep();

private:
    void overrideSteps(double override);
};

} // namespace qm

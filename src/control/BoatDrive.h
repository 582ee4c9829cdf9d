#pragma once

#include "core/math/Vector3.h"

#include <cstdint>

namespace qm {

class BoatControl;
class StreamReader;
class StreamWriter;
struct FrameTimeStep;

// Gathers a boat's drive force, turning impulse and rotation over a frame and pushes its
// physics body with them once per frame; in first person it steers from the eye.
class BoatDrive {
public:
    static constexpr int32_t kSavedSize = 53;

    explicit BoatDrive(BoatControl& owner) : owner_(owner) {}

    // As the character's encoder: adds to what is pending, or replaces it.
    void add(const Vector3& displacement, const float rotation[4]);
    // Scaled by the turning slot (2) and the step, signed by the turning direction.
    void setTurn(const Vector3& vector, const FrameTimeStep& step);
    // Scaled by the drive slot (0) and the step while driving forward or back, else zero.
    void setForce(const Vector3& vector, const FrameTimeStep& step);
    // Nothing pending and no force; the turn stays.
    void clear();
    void apply(const FrameTimeStep& step);
    void fpsStep(const FrameTimeStep& step);

    void write(StreamWriter& out) const;
    void read(StreamReader& in);

    Vector3 drivePoint{2.0f, 0.0f, 0.0f};
    bool pending = false;
    Vector3 force;
    float rotation[4] = {};
    Vector3 turn;

private:
    BoatControl& owner_;
};

} // namespace qm

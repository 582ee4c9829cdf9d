#pragma once

#include "core/math/Vector3.h"

#include <cstdint>

namespace qm {

class Character;
class StreamReader;
class StreamWriter;
struct FrameTimeStep;

// Gathers a character's displacement and rotation over a frame and hands them to its
// physics body once per frame; in first person it steps the character itself from the
// speed slots and fires the footsteps.
class MovementEncoder {
public:
    static constexpr int32_t kSavedSize = 50;

    explicit MovementEncoder(Character& owner);

    // Adds to what is pending, or replaces it when nothing is.
    void add(const Vector3& displacement, const float rotation[4]);
    void apply(const FrameTimeStep& step);
    void fpsStep(const FrameTimeStep& step);
    // Nothing pending and no displacement.
    void clear();
    // Pending with this displacement (the rotation stays).
    void setDisplacement(const Vector3& displacement);

    void write(StreamWriter& out) const;
    void read(StreamReader& in);

    bool pending = false;
    Vector3 displacement;
    float rotation[4] = {};
    float stepDistance = 0.0f;
    bool foot = false;
    // Kept for the save form only.
    bool fallFlag = false;
    float fallSpeed = 0.0f;
    Vector3 fall;
    float walkStep = 1.0f;
    float runStep = 1.5f;
    float crouchStep = 0.5f;

private:
    void footstep(const FrameTimeStep& step);

    Character& owner_;
};

} // namespace qm

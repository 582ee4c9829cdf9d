#pragma once

namespace qm::phys {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// A rigid pose as the engine stores it: three axis rows, then the translation.
// A local point p goes to the world as p · rot + pos (row vectors).
struct Pose {
    Vec3 rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 pos;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
float dot(Vec3 a, Vec3 b);
float length(Vec3 a);

// p · rot + pos: a local point in the pose's parent frame.
Vec3 transformPoint(const Pose& pose, Vec3 p);
// p · rot: a local direction in the parent frame.
Vec3 rotateVector(const Pose& pose, Vec3 v);
// The pose of a child given relative to `parent`: child · parent.
Pose combine(const Pose& child, const Pose& parent);

} // namespace qm::phys

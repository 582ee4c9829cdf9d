#pragma once

#include <cmath>

namespace qm {

// Three floats; points and directions are row vectors.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vector3&) const = default;
};

constexpr float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float length(const Vector3& v)
{
    return std::sqrt(dot(v, v));
}

// A zero-length vector stays zero rather than turning into NaN.
inline Vector3 normalize(const Vector3& v)
{
    const float len = length(v);
    return len > 0.0f ? v * (1.0f / len) : Vector3{};
}

// out = t*a + (1 - t)*b: t = 1 gives a, t = 0 gives b.
inline void lerpVector3(Vector3& out, const Vector3& a, const Vector3& b, float t)
{
    out = a * t + b * (1.0f - t);
}

inline void scaleVector3(Vector3& v, float s)
{
    v = v * s;
}

} // namespace qm

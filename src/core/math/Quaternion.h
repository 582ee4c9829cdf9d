#pragma once

#include "core/math/Matrix3.h"

namespace qm {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    bool operator==(const Quaternion&) const = default;
};

inline Quaternion identityQuaternion()
{
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

void quaternionToMatrix3(const Quaternion& q, Matrix3& out);
void matrix3ToQuaternion(const Matrix3& m, Quaternion& out);

// Scales q to unit length; a zero quaternion becomes the identity.
void normalizeQuaternion(Quaternion& q);

// out = a slerped toward b by t along the shorter arc; not normalized.
void slerpQuaternion(const Quaternion& a, Quaternion& out, const Quaternion& b, float t);

// out = rotation slerped from a to b by t.
void slerpMatrices(const Matrix3& a, float t, Matrix3& out, const Matrix3& b);

} // namespace qm

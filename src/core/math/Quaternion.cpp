/*
 * Converts between rotation matrices and quaternions and interpolates either. Slerping matrices
 * turns both into quaternions, slerps those and turns the result back. Nothing on that path
 * normalizes, so the inputs should be pure rotations.
 */
#include "core/math/Quaternion.h"

#include <cmath>

namespace qm {

void quaternionToMatrix3(const Quaternion& q, Matrix3& out)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Holds for a unit q only, as nothing divides by its length. For (0, 0, 0.7071, 0.7071) row 0
    // is (0, 1, 0), the quarter turn about z.
    out.row[0] = {1 - 2 * y * y - 2 * z * z, 2 * (x * y + z * w), 2 * (x * z - y * w)};
    out.row[1] = {2 * (x * y - z * w), 1 - 2 * x * x - 2 * z * z, 2 * (y * z + x * w)};
    out.row[2] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * x * x - 2 * y * y};
}

namespace {

// The quaternion from the largest diagonal entry `i` (0, 1 or 2) when the trace is negative.
Quaternion fromDiagonal(const Matrix3& m, int i)
{
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    // For a rotation the root is of four times the squared component i, so s is twice that
    // component. The largest entry is used to keep s, a divisor below, away from 0: a half turn
    // about x has the diagonal 1, -1, -1, which gives s = 2 and v[0] = 1.
    const float s = std::sqrt(m.at(i, i) - m.at(j, j) - m.at(k, k) + 1.0f);
    float v[3];
    v[i] = s / 2;
    v[j] = (m.at(j, i) + m.at(i, j)) / (2 * s);
    v[k] = (m.at(k, i) + m.at(i, k)) / (2 * s);
    const float w = (m.at(j, k) - m.at(k, j)) / (2 * s);
    return {v[0], v[1], v[2], w};
}

} // namespace

void matrix3ToQuaternion(const Matrix3& m, Quaternion& out)
{
    const float trace = m.at(0, 0) + m.at(1, 1) + m.at(2, 2);
    if (trace >= 0) {
        // Here s is twice w and at least 1, so the divisions hold; the identity has trace 3, s = 2
        // and w = 1.
        const float s = std::sqrt(trace + 1.0f);
        out = {(m.at(1, 2) - m.at(2, 1)) / (2 * s), (m.at(2, 0) - m.at(0, 2)) / (2 * s),
               (m.at(0, 1) - m.at(1, 0)) / (2 * s), s / 2};
        return;
    }
    int largest = m.at(1, 1) > m.at(0, 0) ? 1 : 0;
    if (m.at(2, 2) > m.at(largest, largest)) {
        largest = 2;
    }
    out = fromDiagonal(m, largest);
}

void normalizeQuaternion(Quaternion& q)
{
    constexpr float epsilon = 1.1920928955078125e-7f;
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (lengthSquared == 0.0f) {
        q = identityQuaternion();
        return;
    }
    const float f = 1.0f / std::sqrt(lengthSquared);
    if (f >= -epsilon && f <= epsilon) {
        return;
    }
    q = {q.x * f, q.y * f, q.z * f, q.w * f};
}

void slerpQuaternion(const Quaternion& a, Quaternion& out, const Quaternion& b, float t)
{
    // Copies, as out may be a or b.
    const Quaternion from = a;
    const Quaternion to = b;
    // The answer for the early return: where a and b are nearly the same rotation, out is a
    // whatever t is.
    out = from;
    // The dot product and the near-equality test in float, as stored values are.
    const float d = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    const float x = std::fabs(d);
    const float sinSquared = 1.0f - x * x;
    // Also catches a dot product rounded just above 1, whose negative value would give a NaN root.
    if (sinSquared < 1e-16f) {
        return;
    }
    const double sine = std::sqrt(double(sinSquared));
    // The angle comes from the dot product's absolute value, so it is at most a quarter turn. At a
    // dot product of 0 and t = 0.5 both weights are 0.7071.
    const double theta = std::atan2(sine, x);
    const double k = float(1.0 / sine);
    const float ka = float(k * std::sin((1.0 - t) * theta));
    float kb = float(k * std::sin(t * theta));
    if (d < 0) {
        kb = -kb;
    }
    out = {ka * from.x + kb * to.x, ka * from.y + kb * to.y, ka * from.z + kb * to.z,
           ka * from.w + kb * to.w};
}

void slerpMatrices(const Matrix3& a, float t, Matrix3& out, const Matrix3& b)
{
    Quaternion qa;
    Quaternion qb;
    matrix3ToQuaternion(a, qa);
    matrix3ToQuaternion(b, qb);
    Quaternion q;
    slerpQuaternion(qa, q, qb, t);
    quaternionToMatrix3(q, out);
}

} // namespace qm

/*
 * Writes math values as a flat run of 32-bit floats, or as one 64-bit word for a double, and reads
 * them back. The pose functions go through the matrix ones and those through the vector ones, so a
 * change to the vector form also moves the matrix and pose layouts. No count or tag is written, so
 * a reader must take the components in the order its writer puts them out.
 */
#include "core/math/MathStream.h"

#include <bit>
#include <cmath>

namespace qm {

void writeF64(StreamWriter& out, double v)
{
    out.u64(std::bit_cast<uint64_t>(v));
}

void writeVector(StreamWriter& out, const Vector3& v)
{
    out.f32(v.x).f32(v.y).f32(v.z);
}

void writeQuaternion(StreamWriter& out, const Quaternion& q)
{
    out.f32(q.x).f32(q.y).f32(q.z).f32(q.w);
}

void writeMatrix3(StreamWriter& out, const Matrix3& m)
{
    for (const Vector3& row : m.row) {
        writeVector(out, row);
    }
}

void writePose(StreamWriter& out, const Pose& pose)
{
    writeMatrix3(out, pose.rotation);
    writeVector(out, pose.translation);
}

void writeMatrix4(StreamWriter& out, const Matrix4& m)
{
    for (const auto& row : m.m) {
        for (float v : row) {
            out.f32(v);
        }
    }
}

double readF64(StreamReader& in)
{
    // Taken before the read, so that a rejected value can be reported where it starts rather than
    // eight bytes later.
    const int32_t at = in.stream().tell();
    const double v = std::bit_cast<double>(in.u64());
    if (std::isfinite(v))
        return v;
    // As a float's: a NaN or an infinity fails the reader at the field.
    if (in.ok()) {
        // A reader that has already failed keeps its own position and state.
        in.stream().setPosition(at);
        in.fail();
    }
    return 0.0;
}

Vector3 readVector(StreamReader& in)
{
    Vector3 v;
    v.x = in.f32();
    v.y = in.f32();
    v.z = in.f32();
    return v;
}

Quaternion readQuaternion(StreamReader& in)
{
    Quaternion q;
    q.x = in.f32();
    q.y = in.f32();
    q.z = in.f32();
    q.w = in.f32();
    return q;
}

Matrix3 readMatrix3(StreamReader& in)
{
    Matrix3 m;
    for (Vector3& row : m.row) {
        row = readVector(in);
    }
    return m;
}

Pose readPose(StreamReader& in)
{
    Pose pose;
    pose.rotation = readMatrix3(in);
    pose.translation = readVector(in);
    return pose;
}

Matrix4 readMatrix4(StreamReader& in)
{
    Matrix4 m;
    for (auto& row : m.m) {
        for (float& v : row) {
            v = in.f32();
        }
    }
    return m;
}

void readBoneTransform(StreamReader& in, BoneTransform& t)
{
    // t is assigned without a look at in.ok(), so the caller has to check the reader.
    std::array<float, 10> c{};
    for (float& v : c)
        v = in.f32();
    t = BoneTransform::fromComponents(c);
}

void writeBoneTransform(StreamWriter& out, const BoneTransform& t)
{
    for (float v : t.components())
        out.f32(v);
}

} // namespace qm

/*
 * Pairs a write function with a read function for each math type it streams. The readers return
 * the value, except the one for bone transforms, which fills its argument.
 */
#pragma once

#include "core/math/BoneTransform.h"
#include "core/math/Matrix4.h"
#include "core/math/Pose.h"
#include "core/math/Quaternion.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

// Little-endian stream forms of the math types, field by field.

void writeF64(StreamWriter& out, double v);
void writeVector(StreamWriter& out, const Vector3& v);
void writeQuaternion(StreamWriter& out, const Quaternion& q);
void writeMatrix3(StreamWriter& out, const Matrix3& m);
void writePose(StreamWriter& out, const Pose& pose);
void writeMatrix4(StreamWriter& out, const Matrix4& m);
void writeBoneTransform(StreamWriter& out, const BoneTransform& t);

// A NaN or an infinity fails the reader, sets it back to the start of the field and gives 0.
double readF64(StreamReader& in);
Vector3 readVector(StreamReader& in);
Quaternion readQuaternion(StreamReader& in);
Matrix3 readMatrix3(StreamReader& in);
Pose readPose(StreamReader& in);
Matrix4 readMatrix4(StreamReader& in);
void readBoneTransform(StreamReader& in, BoneTransform& t);

} // namespace qm

/*
 * Checks descriptors before anything is built from them, and converts joint frames from world to
 * actor space. An actor's check runs its shapes' checks and, when it has one, its body's. Many
 * range tests are written so that NaN fails them, since a comparison with NaN is false. Some
 * limits mirror the enums in Constants.h and must change with them.
 */
#include "platform/physics/Descs.h"

#include <cmath>
#include <limits>

#include "platform/physics/Actor.h"
#include "platform/physics/Mesh.h"

namespace qm::phys {

namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const Pose& p)
{
    return finite(p.rows[0]) && finite(p.rows[1]) && finite(p.rows[2]) && finite(p.pos);
}

bool finiteNonNegative(float v) { return std::isfinite(v) && v >= 0; }

bool nonNegative(Vec3 v) { return finite(v) && v.x >= 0 && v.y >= 0 && v.z >= 0; }

bool validSize(const ShapeDesc& s)
{
    switch (s.type) {
    case ShapeType::Plane: return finite(s.planeNormal) && length(s.planeNormal) > 0 && std::isfinite(s.planeDistance);
    case ShapeType::Sphere: return std::isfinite(s.radius) && s.radius >= 0;
    case ShapeType::Box: return nonNegative(s.dimensions);
    case ShapeType::Capsule: return std::isfinite(s.radius) && s.radius >= 0 && std::isfinite(s.height) && s.height >= 0;
    // The null test comes first, as isConvex() is called through the pointer.
    case ShapeType::Convex: return s.mesh != nullptr && s.mesh->isConvex();
    case ShapeType::Mesh: return s.mesh != nullptr;
    }
    // Reached by type numbers without a case, such as 4, which can arrive by a cast from stored
    // data.
    return false;
}

// The mirror of a rigid pose: world → local.
Vec3 toLocal(const Pose& pose, Vec3 world)
{
    Vec3 d = world - pose.pos;
    // Dotting with each row multiplies by the transpose, which is the inverse only while the rows
    // are unit length and perpendicular. With identity rows and pos (10, 0, 0), world (12, 0, 0)
    // becomes (2, 0, 0).
    return {dot(d, pose.rows[0]), dot(d, pose.rows[1]), dot(d, pose.rows[2])};
}

Vec3 toLocalDir(const Pose& pose, Vec3 world)
{
    // A direction has no place, so the translation is left out.
    return {dot(world, pose.rows[0]), dot(world, pose.rows[1]), dot(world, pose.rows[2])};
}

} // namespace

bool ShapeDesc::isValid() const
{
    return finite(localPose) && group < kGroupCount && std::isfinite(density) && density >= 0
        && std::isfinite(mass) && validSize(*this);
}

bool BodyDesc::isValid() const
{
    return std::isfinite(mass) && mass >= 0 && wakeUpCounter >= 0 && linearDamping >= 0 && angularDamping >= 0
        && solverIterationCount >= 1 && solverIterationCount <= 255 && finite(linearVelocity)
        && finite(angularVelocity);
}

bool ActorDesc::isValid() const
{
    if (!finite(globalPose) || group >= kGroupCount || shapes.empty())
        return false;
    for (const ShapeDesc& s : shapes)
        if (!s.isValid())
            return false;
    // A static actor needs no more: the body fields are ignored, whatever they hold.
    if (!hasBody)
        return true;
    // Planes and triangle meshes cannot move by themselves: only static or kinematic actors take them.
    for (const ShapeDesc& s : shapes)
        if ((s.type == ShapeType::Plane || s.type == ShapeType::Mesh) && !(body.flags & BodyKinematic))
            return false;
    // A dynamic body needs a mass, a density or shapes that give one.
    return body.isValid() && (body.mass > 0 || density > 0 || (body.flags & BodyKinematic) != 0
                              || shapes.front().density > 0);
}

bool MaterialDesc::isValid() const
{
    return dynamicFriction >= 0 && staticFriction >= 0 && restitution >= 0 && restitution <= 1
        && dynamicFrictionV >= 0 && staticFrictionV >= 0 && finite(dirOfAnisotropy)
        && std::uint32_t(frictionCombineMode) <= 3 && std::uint32_t(restitutionCombineMode) <= 3;
}

void JointDesc::setGlobalAnchor(Vec3 anchor)
{
    // Set `actors` before calling this. The poses are read now, so an actor moved afterwards
    // carries its anchor along.
    for (int i = 0; i < 2; ++i)
        localAnchor[i] = actors[i] ? toLocal(actors[i]->globalPose(), anchor) : anchor;
}

void JointDesc::setGlobalAxis(Vec3 axis)
{
    for (int i = 0; i < 2; ++i)
        localAxis[i] = actors[i] ? toLocalDir(actors[i]->globalPose(), axis) : axis;
}

bool JointDesc::isValid() const
{
    if (!actors[0] && !actors[1])
        return false;
    // Both null was refused above, so equality here means one actor joined to itself. A single
    // null side is fine and stands for the world.
    if (actors[0] == actors[1])
        return false;
    for (int i = 0; i < 2; ++i)
        if (!finite(localAnchor[i]) || !finite(localAxis[i]) || !finite(localNormal[i]))
            return false;
    return maxForce > 0 && maxTorque > 0 && std::uint32_t(type) <= std::uint32_t(JointType::Fixed);
}

bool ControllerDesc::isValid() const
{
    // The position must stay finite as the floats of the controller's actor.
    for (double p : position)
        if (!(std::abs(p) <= std::numeric_limits<float>::max()))
            return false;
    if (upDirection > 2 || !finiteNonNegative(slopeLimit) || !finiteNonNegative(skinWidth)
        || !finiteNonNegative(stepOffset))
        return false;
    // Only the chosen kind's sizes are checked. A capsule height of 0 is allowed, as it is the
    // distance between cap centres and leaves a sphere.
    if (kind == Kind::Capsule)
        return std::isfinite(radius) && radius > 0 && std::isfinite(height) && height >= 0;
    return finite(extents) && extents.x > 0 && extents.y > 0 && extents.z > 0;
}

bool SceneDesc::isValid() const
{
    return maxTimestep > 0 && maxIter >= 1 && std::uint32_t(timeStepMethod) <= 1 && finite(gravity);
}

bool MeshDesc::isValid() const
{
    // A convex mesh may come without triangles but needs four points, the fewest that enclose a
    // volume; other meshes need at least one triangle.
    if (points.empty() || (convex ? points.size() < 4 : triangles.empty()))
        return false;
    for (const auto& t : triangles)
        for (std::uint32_t i : t)
            if (i >= points.size())
                return false;
    for (Vec3 p : points)
        if (!finite(p))
            return false;
    return materialIndices.empty() || materialIndices.size() == triangles.size();
}

} // namespace qm::phys

#pragma once

#include "core/math/Vector3.h"

namespace qm {

struct BoundingFrame;
struct OrientedBox;
class IntersectionFrustum;

// Touching counts as overlapping in every test.
bool spheresOverlap(const Vector3& centerA, float radiusA, const Vector3& centerB, float radiusB);
bool spheresOverlap(const BoundingFrame& a, const BoundingFrame& b);

// Exact: the distance from the sphere's centre to the box against its radius.
bool boxSphereOverlap(const OrientedBox& box, const BoundingFrame& sphere);

// Separating axes: the six face axes, then the nine cross products unless two axes
// are nearly parallel.
bool boxesOverlap(const OrientedBox& a, const OrientedBox& b);

// Behind the eye by more than the radius, past the far distance (radius not counted)
// or beyond a side plane by more than the radius is outside; no near plane.
bool sphereInFrustum(const IntersectionFrustum& frustum, const Vector3& center, float radius);

// Conservative: false only when all eight corners lie beyond the same side plane.
bool boxInFrustum(const Vector3 (&corners)[8], const IntersectionFrustum& frustum);

} // namespace qm

#pragma once

class btManifoldPoint;
struct btCollisionObjectWrapper;

namespace qm::phys::bullet {

// Bodies meeting a static triangle mesh take the normal of the triangle's face, not of an
// edge shared with its neighbour, so a box landing flat on a floor of large triangles is not
// kicked sideways. The mesh's edge information is made with the mesh (BulletMesh); bodies
// whose shape is a triangle mesh ask for this callback through their collision flags.
void installInternalEdgeCallback();
bool adjustInternalEdgeContact(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int partId0, int index0,
                               const btCollisionObjectWrapper* wrap1, int partId1, int index1);

} // namespace qm::phys::bullet

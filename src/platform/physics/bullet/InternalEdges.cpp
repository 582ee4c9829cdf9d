#include "platform/physics/bullet/InternalEdges.h"

#include <utility>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletDynamicsCommon.h>

namespace qm::phys::bullet {

namespace {

// A triangle of a body whose whole shape is a triangle mesh.
bool onMesh(const btCollisionObjectWrapper* wrap)
{
    return wrap->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE
        && wrap->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

// The contact seen from its other body: the points change places and the normal turns.
void swapSides(btManifoldPoint& cp)
{
    std::swap(cp.m_localPointA, cp.m_localPointB);
    std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
    cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
}

} // namespace

void installInternalEdgeCallback()
{
    gContactAddedCallback = adjustInternalEdgeContact;
}

bool adjustInternalEdgeContact(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int partId0, int index0,
                               const btCollisionObjectWrapper* wrap1, int partId1, int index1)
{
    // The adjustment reads the mesh as the contact's second body.
    if (onMesh(wrap1)) {
        btAdjustInternalEdgeContacts(cp, wrap1, wrap0, partId1, index1);
    } else if (onMesh(wrap0)) {
        swapSides(cp);
        btAdjustInternalEdgeContacts(cp, wrap0, wrap1, partId0, index0);
        swapSides(cp);
    }
    return true;
}

} // namespace qm::phys::bullet

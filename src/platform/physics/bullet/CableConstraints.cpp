/*
 * Adds distance and pulley joints to Bullet as constraints of a single solver row. The base class
 * turns a Row into Bullet's Jacobian, error and impulse limits, and the derived classes only
 * decide in active() whether the rope is taut and which way it acts. The solver asks getInfo1 for
 * the number of rows and then getInfo2 for their contents, and both evaluate active() afresh.
 */
#include "platform/physics/bullet/CableConstraints.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/BulletConvert.h"

namespace qm::phys::bullet {

namespace {

constexpr btScalar kTiny = btScalar(1e-6);

// What one row needs: the linear parts of both bodies' Jacobians, the remaining error
// (positive: the constraint is violated) and whether the rope may also push.
struct Row {
    btVector3 linA, linB;
    btScalar error = 0;
    bool twoSided = false;
};

class CableConstraint : public btTypedConstraint {
public:
    CableConstraint(btRigidBody& a, btRigidBody& b, Vec3 anchorA, Vec3 anchorB)
        : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b), anchorA_(toBt(anchorA)), anchorB_(toBt(anchorB))
    {
    }

    void getInfo1(btConstraintInfo1* info) override
    {
        Row row;
        // A slack rope asks for no row at all, so it costs the solver nothing and exerts no force.
        info->m_numConstraintRows = active(row) ? 1 : 0;
        info->nub = 5;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        Row row;
        if (!active(row))
            return;
        btVector3 relA = worldA() - m_rbA.getCenterOfMassPosition();
        btVector3 relB = worldB() - m_rbB.getCenterOfMassPosition();
        store(info->m_J1linearAxis, row.linA);
        // An anchor moves at v + w × r, and its part along the axis n is v·n + w·(r × n), hence
        // the cross product with the arm on the left.
        store(info->m_J1angularAxis, relA.cross(row.linA));
        store(info->m_J2linearAxis, row.linB);
        store(info->m_J2angularAxis, relB.cross(row.linB));
        // The speed at which the error should shrink: at 60 steps a second, erp 0.2 and an error
        // of 0.1, the row aims for -1.2 units a second.
        info->m_constraintError[0] = -info->fps * info->erp * row.error;
        info->m_lowerLimit[0] = -SIMD_INFINITY;
        // A negative impulse lowers C. The minimum distance uses the same limits, because its
        // Jacobian is turned round and the same sign then pushes the anchors apart.
        info->m_upperLimit[0] = row.twoSided ? SIMD_INFINITY : 0; // a rope only pulls
    }

    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

protected:
    // Fills the row; false while the rope is slack.
    virtual bool active(Row& row) const = 0;
    btVector3 worldA() const { return m_rbA.getCenterOfMassTransform() * anchorA_; }
    btVector3 worldB() const { return m_rbB.getCenterOfMassTransform() * anchorB_; }

private:
    static void store(btScalar* out, const btVector3& v)
    {
        out[0] = v.x();
        out[1] = v.y();
        out[2] = v.z();
    }

    btVector3 anchorA_, anchorB_;
};

// The rows are written as C ≤ 0 with J = dC/dv; a too short rope is C = min − d ≤ 0.
class DistanceConstraint final : public CableConstraint {
public:
    DistanceConstraint(const JointDesc& d, btRigidBody& a, btRigidBody& b)
        : CableConstraint(a, b, d.localAnchor[0], d.localAnchor[1]), desc_(d)
    {
    }

private:
    bool active(Row& row) const override
    {
        btVector3 span = worldB() - worldA();
        btScalar d = span.length();
        // Anchors that coincide have no direction between them; the fixed upward one avoids a
        // division by zero and still lets a minimum distance part them.
        btVector3 n = d > kTiny ? span / d : btVector3(0, 1, 0);
        // With a maximum of 3 and anchors 5 apart the error is 2. The maximum is tested first, so
        // at most one of the two limits acts in a step.
        if ((desc_.typeFlags & DistanceMaxEnabled) && d > desc_.maxDistance) {
            row = {-n, n, d - desc_.maxDistance, false};
            return true;
        }
        if ((desc_.typeFlags & DistanceMinEnabled) && d < desc_.minDistance) {
            row = {n, -n, desc_.minDistance - d, false};
            return true;
        }
        return false;
    }

    JointDesc desc_;
};

class PulleyConstraint final : public CableConstraint {
public:
    PulleyConstraint(const JointDesc& d, btRigidBody& a, btRigidBody& b)
        : CableConstraint(a, b, d.localAnchor[0], d.localAnchor[1]), desc_(d)
    {
    }

private:
    bool active(Row& row) const override
    {
        // The pulley points are used as world positions and do not follow either body.
        btVector3 ropeA = worldA() - toBt(desc_.pulley[0]);
        btVector3 ropeB = worldB() - toBt(desc_.pulley[1]);
        btScalar la = ropeA.length(), lb = ropeB.length();
        // Rope lengths 2 and 3 with ratio 2 and distance 7 give 2 + 6 - 7 = 1 too much. Body B's
        // axis is scaled by the ratio too, so it feels twice the pull of A.
        btScalar excess = la + desc_.ratio * lb - desc_.distance;
        bool rigid = desc_.typeFlags & PulleyIsRigid;
        // A rigid pulley keeps its row even when the excess is negative, and the row then pushes
        // the anchors out again.
        if (!rigid && excess <= 0)
            return false;
        // An anchor lying on its pulley has no rope direction, so that side adds nothing to the
        // row.
        btVector3 na = la > kTiny ? ropeA / la : btVector3(0, 0, 0);
        btVector3 nb = lb > kTiny ? ropeB / lb : btVector3(0, 0, 0);
        row = {na, nb * desc_.ratio, excess, rigid};
        return true;
    }

    JointDesc desc_;
};

} // namespace

std::unique_ptr<btTypedConstraint> makeDistanceConstraint(const JointDesc& desc, btRigidBody& a, btRigidBody& b)
{
    return std::make_unique<DistanceConstraint>(desc, a, b);
}

std::unique_ptr<btTypedConstraint> makePulleyConstraint(const JointDesc& desc, btRigidBody& a, btRigidBody& b)
{
    return std::make_unique<PulleyConstraint>(desc, a, b);
}

} // namespace qm::phys::bullet

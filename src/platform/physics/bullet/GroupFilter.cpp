#include "platform/physics/bullet/GroupFilter.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletScene.h"
#include "platform/physics/bullet/BulletShape.h"

namespace qm::phys::bullet {

namespace {

std::uint32_t apply(FilterOp op, std::uint32_t a, std::uint32_t b)
{
    switch (op) {
    case FilterOp::And: return a & b;
    case FilterOp::Or: return a | b;
    case FilterOp::Xor: return a ^ b;
    case FilterOp::Nand: return ~(a & b);
    case FilterOp::Nor: return ~(a | b);
    case FilterOp::Nxor: return ~(a ^ b);
    case FilterOp::SwapAnd: return a & b; // per word: the halves swap below
    }
    return 0;
}

GroupsMask apply(FilterOp op, const GroupsMask& a, const GroupsMask& b)
{
    GroupsMask out;
    for (int i = 0; i < 4; ++i)
        out.bits[i] = apply(op, a.bits[i], b.bits[op == FilterOp::SwapAnd ? (i ^ 1) : i]);
    return out;
}

class Filter final : public btOverlapFilterCallback {
public:
    explicit Filter(BulletScene& scene) : scene_(scene) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        BulletActor* a = BulletActor::of(p0);
        BulletActor* b = BulletActor::of(p1);
        if (!a || !b || a == b)
            return false;
        // Triggers are found by their own overlap tests (BulletScene reports).
        if (a->hasTriggerShape() || b->hasTriggerShape())
            return false;
        if ((a->flags() | b->flags()) & ActorDisableCollision)
            return false;
        bool aMoves = a->isDynamic() && !a->isKinematic();
        bool bMoves = b->isDynamic() && !b->isKinematic();
        if (!aMoves && !bMoves)
            return false;
        return collide(*a, *b);
    }

private:
    bool collide(const BulletActor& a, const BulletActor& b) const
    {
        for (std::uint32_t i = 0; i < a.shapeCount(); ++i)
            for (std::uint32_t j = 0; j < b.shapeCount(); ++j) {
                const BulletShape& sa = a.bulletShape(i);
                const BulletShape& sb = b.bulletShape(j);
                if (((sa.flags() | sb.flags()) & ShapeDisableCollision) == 0 && scene_.shapesCollide(sa, sb))
                    return true;
            }
        return false;
    }

    BulletScene& scene_;
};

} // namespace

bool groupsMaskPasses(const GroupsMask& g0, const GroupsMask& g1, const FilterOp ops[3],
                      const GroupsMask constants[2], bool result)
{
    GroupsMask r = apply(ops[2], apply(ops[0], g0, constants[0]), apply(ops[1], g1, constants[1]));
    bool nonZero = (r.bits[0] | r.bits[1] | r.bits[2] | r.bits[3]) != 0;
    return nonZero == result;
}

std::unique_ptr<btOverlapFilterCallback> makeGroupFilter(BulletScene& scene) { return std::make_unique<Filter>(scene); }

} // namespace qm::phys::bullet

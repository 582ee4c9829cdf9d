/*
 * Decides which bodies may collide. The broadphase filter first rejects pairs on grounds of the
 * bodies alone, then looks for one pair of shapes that may meet. Shapes are judged by
 * shapesCollide, which needs both the scene's group table and its group-mask test to agree.
 */
#include "platform/physics/bullet/GroupFilter.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletScene.h"
#include "platform/physics/bullet/BulletShape.h"

namespace qm::phys::bullet {

namespace {

// One operation over the four words; SwapAnd pairs each word with its neighbour's.
inline GroupsMask apply(FilterOp op, const GroupsMask& a, const GroupsMask& b)
{
    // With SwapAnd, word 0 of a meets word 1 of b and the reverse, and likewise words 2 and 3; the
    // other operations work word by word.
    const std::uint32_t* x = a.bits;
    const std::uint32_t* y = b.bits;
    switch (op) {
    case FilterOp::And: return {{x[0] & y[0], x[1] & y[1], x[2] & y[2], x[3] & y[3]}};
    case FilterOp::Or: return {{x[0] | y[0], x[1] | y[1], x[2] | y[2], x[3] | y[3]}};
    case FilterOp::Xor: return {{x[0] ^ y[0], x[1] ^ y[1], x[2] ^ y[2], x[3] ^ y[3]}};
    case FilterOp::Nand: return {{~(x[0] & y[0]), ~(x[1] & y[1]), ~(x[2] & y[2]), ~(x[3] & y[3])}};
    case FilterOp::Nor: return {{~(x[0] | y[0]), ~(x[1] | y[1]), ~(x[2] | y[2]), ~(x[3] | y[3])}};
    case FilterOp::Nxor: return {{~(x[0] ^ y[0]), ~(x[1] ^ y[1]), ~(x[2] ^ y[2]), ~(x[3] ^ y[3])}};
    case FilterOp::SwapAnd: return {{x[0] & y[1], x[1] & y[0], x[2] & y[3], x[3] & y[2]}};
    }
    return {};
}

class Filter final : public btOverlapFilterCallback {
public:
    explicit Filter(BulletScene& scene) : scene_(scene) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        BulletActor* a = BulletActor::of(p0);
        BulletActor* b = BulletActor::of(p1);
        // A proxy without an actor never collides through this filter, nor does an actor with
        // itself.
        if (!a || !b || a == b)
            return false;
        // Triggers are found by their own overlap tests (BulletScene reports).
        if (!a->takesPairs() || !b->takesPairs())
            return false;
        // Two bodies that do not move cannot be pushed apart, so their pair would be wasted work.
        if (!a->moves() && !b->moves())
            return false;
        return collide(*a, *b);
    }

private:
    // One fitting pair of shapes keeps the whole pair of bodies, so true does not mean that all
    // their shapes may meet. A body without shapes gives false.
    bool collide(const BulletActor& a, const BulletActor& b) const
    {
        for (std::uint32_t i = 0; i < a.shapeCount(); ++i)
            for (std::uint32_t j = 0; j < b.shapeCount(); ++j) {
                const BulletShape& sa = a.bulletShape(i);
                const BulletShape& sb = b.bulletShape(j);
                // The flag on either shape is enough to rule the pair out. It is tested first,
                // being cheaper than the group lookups.
                if (((sa.flags() | sb.flags()) & ShapeDisableCollision) == 0 && scene_.shapesCollide(sa, sb))
                    return true;
            }
        return false;
    }

    BulletScene& scene_;
};

} // namespace

bool BulletScene::shapesCollide(const BulletShape& a, const BulletShape& b) const
{
    if (!groupCollisionFlag(a.group(), b.group()))
        return false;
    return groupsMaskPasses(a.desc().groupsMask, b.desc().groupsMask, ops_, constants_, filterBool_);
}

bool groupsMaskPasses(const GroupsMask& g0, const GroupsMask& g1, const FilterOp ops[3],
                      const GroupsMask constants[2], bool result)
{
    // With And for all three operations, masks 0110 and 0011 and both constants 0010, each side
    // gives 0010 and r is 0010. That is non-zero, so the pair passes when result is true and fails
    // when it is false. One bit in any of the four words is enough.
    GroupsMask r = apply(ops[2], apply(ops[0], g0, constants[0]), apply(ops[1], g1, constants[1]));
    bool nonZero = (r.bits[0] | r.bits[1] | r.bits[2] | r.bits[3]) != 0;
    return nonZero == result;
}

std::unique_ptr<btOverlapFilterCallback> makeGroupFilter(BulletScene& scene) { return std::make_unique<Filter>(scene); }

} // namespace qm::phys::bullet

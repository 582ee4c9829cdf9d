/*
 * Checks which pass is chosen for the material kinds 0 to 61 against two tables written out by
 * hand. shaderExpected answers for detail levels 1 and 2 and fixedExpected for level 0, while the
 * test loops over the secondary flag and the water setting. Only the choice is compared; nothing
 * is drawn, so no device or element is needed.
 */
#include "render/pass/ElementPassTable.h"

#include <gtest/gtest.h>

#include <set>

namespace qm {
namespace {

using Pass = ElementPassTable::Pass;

// Both ends are included: range(0, 15) holds 16 kinds.
std::set<int32_t> range(int32_t from, int32_t to)
{
    std::set<int32_t> s;
    for (int32_t k = from; k <= to; ++k)
        s.insert(k);
    return s;
}

std::set<int32_t> join(std::initializer_list<std::set<int32_t>> parts)
{
    std::set<int32_t> s;
    for (const auto& p : parts)
        s.insert(p.begin(), p.end());
    return s;
}

// Kinds 58 to 60 match no branch and get None. The water setting matters only for kinds 26 to 28.
Pass shaderExpected(int32_t kind, bool secondary, int32_t water)
{
    if (join({range(0, 15), range(18, 25), range(29, 57)}).count(kind))
        return Pass::Lit;
    if (kind == 16)
        return secondary ? Pass::None : Pass::Ambient;
    if (kind == 17)
        return Pass::Ambient;
    if (kind >= 26 && kind <= 28)
        return secondary ? Pass::None : water == 2 ? Pass::Water : Pass::WaterNormal;
    return kind == 61 ? Pass::FailedMaterial : Pass::None;
}

// Kinds 16, 17 and 33 to 61 have no pass here, so even a failed material, kind 61, is left undrawn
// at level 0.
Pass fixedExpected(int32_t kind, bool secondary)
{
    if (std::set<int32_t>{0, 1, 2, 19, 21}.count(kind))
        return Pass::FixedLightmap;
    if (std::set<int32_t>{3, 4, 5, 18, 20}.count(kind))
        return Pass::FixedDiffuse;
    if (std::set<int32_t>{6, 7, 8, 12, 13, 22, 24, 29, 30}.count(kind))
        return Pass::FixedDiffuseLit;
    if (std::set<int32_t>{9, 10, 11, 14, 15, 23, 25, 31, 32}.count(kind))
        return Pass::FixedLightmapLit;
    if (kind >= 26 && kind <= 28)
        return secondary ? Pass::None : Pass::FixedWater;
    return Pass::None;
}

TEST(ElementPassTableTest, EveryKindAtEveryDetailLevelTakesItsPass)
{
    for (int32_t kind = 0; kind < 62; ++kind) {
        for (bool secondary : {false, true}) {
            for (int32_t water : {0, 1, 2}) {
                EXPECT_EQ(ElementPassTable::choose(kind, 0, water, secondary, false), fixedExpected(kind, secondary))
                    << kind;
                for (int32_t details : {1, 2})
                    EXPECT_EQ(ElementPassTable::choose(kind, details, water, secondary, false),
                              shaderExpected(kind, secondary, water))
                        << kind << " " << details;
                EXPECT_EQ(ElementPassTable::choose(kind, 3, water, secondary, false), Pass::None);
                // The debug flag wins over the kind: even kinds that otherwise get None take the
                // debug pass.
                EXPECT_EQ(ElementPassTable::choose(kind, 1, water, secondary, true), Pass::Debug);
                EXPECT_EQ(ElementPassTable::choose(kind, 0, water, secondary, true), Pass::Debug);
            }
        }
    }
    // Kind 16 is left out of the water reflection, kind 17 is drawn in it.
    EXPECT_EQ(ElementPassTable::choose(16, 2, 2, true, false), Pass::None);
    EXPECT_EQ(ElementPassTable::choose(17, 2, 2, true, false), Pass::Ambient);
}

} // namespace
} // namespace qm

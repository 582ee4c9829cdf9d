/*
 * Checks that list entries resolve to objects through the current repository and that a search
 * gives a value's position or -1.
 */
#include "objects/IdList.h"

#include "TestObjects.h"

namespace qm::test {
namespace {

using IdListTest = RepositoryTest;

TEST_F(IdListTest, ResolvesIdsThroughTheRepository)
{
    TestObject a(GO_MODEL, "a");
    // 0x05000001 finds object 1 because the top byte is not part of the id.
    const IdList ids = {0, 1, 0x05000001, 9};
    EXPECT_EQ(objectAtIndex(ids, 0), nullptr);
    EXPECT_EQ(objectAtIndex(ids, 1), &a);
    EXPECT_EQ(objectAtIndex(ids, 2), &a);
    EXPECT_EQ(objectAtIndex(ids, 3), nullptr);
    EXPECT_EQ(findInIntArray(ids, 9), 3);
    EXPECT_EQ(findInIntArray(ids, 4), -1);
}

} // namespace
} // namespace qm::test

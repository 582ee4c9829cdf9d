#include "objects/IdList.h"

#include "TestObjects.h"
#include "core/stream/MemoryStream.h"

namespace qm::test {
namespace {

using IdListTest = RepositoryTest;

TEST_F(IdListTest, ResolvesIdsThroughTheRepository)
{
    TestObject a(GO_MODEL, "a");
    const IdList ids = {0, 1, 0x05000001, 9};
    EXPECT_EQ(objectAtIndex(ids, 0), nullptr);
    EXPECT_EQ(objectAtIndex(ids, 1), &a);
    EXPECT_EQ(objectAtIndex(ids, 2), &a);
    EXPECT_EQ(objectAtIndex(ids, 3), nullptr);
    EXPECT_EQ(findInIntArray(ids, 9), 3);
    EXPECT_EQ(findInIntArray(ids, 4), -1);
}

TEST_F(IdListTest, RoundTripsAndRefusesCountsBeyondTheBytes)
{
    MemoryStream stream;
    EXPECT_EQ(writeIntArray(stream, {}), 4);
    EXPECT_EQ(writeIntArray(stream, {7, -1, 3}), 16);
    stream.setPosition(0);
    IdList ids = {5};
    EXPECT_EQ(readIntArray(stream, ids), 4);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(readIntArray(stream, ids), 16);
    EXPECT_EQ(ids, (IdList{7, -1, 3}));

    const uint8_t huge[] = {0xff, 0xff, 0xff, 0x0f, 1, 0, 0, 0};
    MemoryStream bad(huge, sizeof huge);
    EXPECT_LT(readIntArray(bad, ids), 0);
    EXPECT_EQ(ids, (IdList{7, -1, 3})) << "a refused list leaves the old one";
}

} // namespace
} // namespace qm::test

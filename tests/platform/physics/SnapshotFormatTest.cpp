/*
 * Saves a collection that holds nothing but an id, loads it back and compares the id.
 */
#include <gtest/gtest.h>

#include "platform/physics/Snapshot.h"

namespace qm::phys {
namespace {

TEST(SnapshotFormat, EmptyCollectionRoundTrips)
{
    SnapshotCollection c;
    c.id = "savefile";
    SnapshotCollection back;
    ASSERT_TRUE(loadSnapshot(saveSnapshot(c), back));
    EXPECT_EQ(back.id, "savefile");
}

} // namespace
} // namespace qm::phys

/*
 * Checks how a resource record keeps its list of users, and what it logs when it refuses one or is
 * destroyed with some left. Two things have to agree: the pushed flag in the user and the user's
 * place in the record's list. The tests set the flag by hand to pull the two apart and reach each
 * refusal.
 */
#include "resources/manager/ResourceRecord.h"

#include "TestResource.h"

namespace qm::test {
namespace {

using Record = ResourceRecord<TestResource>;

class ResourceRecordTest : public ResourceFixture {};

TEST_F(ResourceRecordTest, PushAndPopKeepTheUsersFlags)
{
    Record record(TestResource::kKind, "hero", context);
    TestUser a("a"), b("b"), c("c");
    ASSERT_TRUE(record.pushReference(a));
    ASSERT_TRUE(record.pushReference(b));
    ASSERT_TRUE(record.pushReference(c));
    EXPECT_TRUE(b.resourcePushed());
    // Popping the first of a, b, c moves c into place 0 and leaves c, b, so the order of the users
    // is not kept.
    ASSERT_TRUE(record.popReference(a));
    EXPECT_FALSE(a.resourcePushed());
    ASSERT_EQ(record.references().count(), 2u);
    EXPECT_EQ(record.references().at(0), &c) << "the last moves into the popped place";
    EXPECT_EQ(record.references().at(1), &b);
    record.popReference(b);
    record.popReference(c);
    EXPECT_TRUE(newTexts().empty());
}

TEST_F(ResourceRecordTest, RefusalsAreReported)
{
    Record record(TestResource::kKind, "hero", context);
    TestUser a("a"), stray("stray");
    record.pushReference(a);
    EXPECT_FALSE(record.pushReference(a));
    // The flag is looked at first: a user without it is refused with one text, while a flagged
    // stranger gets as far as the list and causes two.
    EXPECT_FALSE(record.popReference(stray));
    stray.setResourcePushed(true);
    EXPECT_FALSE(record.popReference(stray));
    EXPECT_TRUE(stray.resourcePushed()) << "a failed pop keeps the flag";
    // With the flag cleared the push gets past the first check, and the list, which still holds a,
    // refuses it.
    a.setResourcePushed(false);
    EXPECT_FALSE(record.pushReference(a));
    EXPECT_EQ(newTexts(), (std::vector<std::string>{
        "Can't push test data [a] twice",
        "Can't pop test data [stray]: push first",
        "Can't delete test [stray] from test data references list [hero]",
        "Can't pop test data instance from test resources repository",
        "Can't push test [a] to test data [hero]: Already registered",
        "Can't push test data instance to test resource repository",
    }));
    // Restores the flag so that the pop is accepted and no user is left when the record is
    // destroyed.
    a.setResourcePushed(true);
    record.popReference(a);
}

TEST_F(ResourceRecordTest, UnavailableResourcesTakeUsersOnlyWhenAccepted)
{
    Record record(TestResource::kKind, "ghost", context);
    record.entry().setFlags(ResourceEntryBase::UNAVAILABLE);
    TestUser a("a");
    EXPECT_FALSE(record.pushReference(a));
    EXPECT_FALSE(a.resourcePushed());
    EXPECT_EQ(newTexts(), (std::vector<std::string>{"Can't push test data: resourse [ghost] is invalid",
        "Can't push test data instance to test resource repository"}));
    // The same user that was refused above is taken with this flag, though the resource has still
    // not been loaded.
    record.entry().setFlags(ResourceEntryBase::ACCEPTED_UNAVAILABLE);
    EXPECT_TRUE(record.pushReference(a));
    record.popReference(a);
}

TEST_F(ResourceRecordTest, DestroyingARecordReportsLostReferences)
{
    // Declared outside the inner scopes, so the users outlive the records and their names can
    // still be read for the report.
    TestUser a("a"), b("b"), c("c"), d("d");
    {
        Record record(TestResource::kKind, "hero", context);
        record.pushReference(a);
        record.pushReference(b);
    }
    {
        // For the light kind the record reports a bare count, where for the test kind it names
        // each user.
        Record light(resourceKind(RK_LIGHT), "lamp", context);
        light.pushReference(c);
        light.pushReference(d);
    }
    EXPECT_EQ(newTexts(), (std::vector<std::string>{"Resource test data [hero] has lost references to test(s):",
        " [0]->a", " [1]->b", "Found 2 unreferenced instanced. Require release"}));
}

} // namespace
} // namespace qm::test

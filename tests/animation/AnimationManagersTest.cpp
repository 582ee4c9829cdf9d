/*
 * Checks how animation records get their headers, events and data from a package, how the loading
 * passes report progress, and how packaged names are listed. findOrCreate() makes a record for a
 * name even if no file exists; the problem shows up later, in loadHeader() or
 * allocateReferenced(). Referenced records are allocated in one pass and freed by another once
 * their references are popped. Progress is read back from session.reports as stage and fraction.
 */
#include "AnimFiles.h"
#include "SceneDataFixture.h"
#include "animation/AnimationDataManager.h"
#include "animation/AnimationFileList.h"
#include "animation/AnimationManagers.h"
#include "resources/manager/ResourceUser.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct User : ResourceUser {
    const char* resourceUserName() const override { return "user"; }
};

std::vector<uint8_t> textBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class AnimationManagersTest : public test::SceneDataFixture {
protected:
    void SetUp() override
    {
        SceneDataFixture::SetUp();
        // broken is four bytes that do not load as a header, and walk alone has an .events file
        // beside it.
        ASSERT_TRUE(build({file(".ani4", "walk", test::fileBytes(test::movingAnimation(26, {"root"}, true))),
            file(".events", "walk", textBytes("10..20 sound=step\n")),
            file(".ani4", "jump", test::fileBytes(test::movingAnimation(10, {"root"}))),
            file(".ani4", "wave", test::fileBytes(test::movingAnimation(5, {"hand"}))),
            file(".ani4", "broken", {1, 0, 0, 0})}));
    }
};

TEST_F(AnimationManagersTest, HeaderLoadAppendsTheEventsOfTheTextFile)
{
    AnimationDataManager animations(context);
    ResourceEntry<KzAnimData>& walk = animations.findOrCreate("walk").entry();
    ASSERT_TRUE(walk.loadHeader(nullptr));
    ASSERT_EQ(walk.data()->events.size(), 1u);
    EXPECT_EQ(walk.data()->events[0], (AnimationEvent{"sound=step", 10, 20}));
    ResourceEntry<KzAnimData>& jump = animations.findOrCreate("jump").entry();
    ASSERT_TRUE(jump.loadHeader(nullptr)) << "no .events file is no error";
    EXPECT_TRUE(jump.data()->events.empty());

    EXPECT_FALSE(animations.findOrCreate("broken").entry().loadHeader(nullptr));
    EXPECT_TRUE(logged("Fail read animation data [broken] header"));
    EXPECT_FALSE(animations.findOrCreate("fly").entry().loadHeader(nullptr));
    EXPECT_TRUE(logged("Fail while create animation data [fly]: Resource file [fly.ani4] not found"));
}

TEST_F(AnimationManagersTest, AllocationPassReportsStageTenPerReferencedRecord)
{
    AnimationDataManager animations(context);
    User users[3];
    const char* names[] = {"jump", "walk", "wave"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(animations.findOrCreate(names[i]).pushReference(users[i]));
    // Nobody references this record and no file backs it, so the pass must leave it out: the
    // reports count in thirds, and allAllocated() still holds.
    animations.findOrCreate("unused");
    EXPECT_TRUE(animations.allocateReferenced());
    // The reports stand for 0, 1, 2 and 3 of 3 records; 2/3 appears cut to 0.66, not rounded.
    EXPECT_EQ(session.reports, (std::vector<std::string>{"10:0.00", "10:0.33", "10:0.66", "10:1.00"}));
    EXPECT_TRUE(animations.allAllocated());

    session.reports.clear();
    EXPECT_TRUE(animations.allocateReferenced()) << "nothing left to allocate";
    // With no work left the pass still reports its end.
    EXPECT_EQ(session.reports, std::vector<std::string>{"10:1.00"});
    EXPECT_TRUE(animations.allAllocated());

    User another;
    ASSERT_TRUE(animations.findOrCreate("broken").pushReference(another));
    EXPECT_FALSE(animations.allocateReferenced());
    EXPECT_TRUE(logged("Can't allocate animation data resource [broken]"));
    EXPECT_FALSE(animations.allAllocated());
    // Each reference is popped with the user that pushed it, so that releaseUnreferenced() finds
    // these records free.
    for (int i = 0; i < 3; ++i)
        animations.findOrCreate(names[i]).popReference(users[i]);
    animations.findOrCreate("broken").popReference(another);

    session.reports.clear();
    animations.releaseUnreferenced();
    // Three records held data. broken failed to get any and unused was never allocated, so neither
    // adds a step.
    EXPECT_EQ(session.reports, (std::vector<std::string>{"4:0.00", "4:0.33", "4:0.66", "4:1.00"}));
    EXPECT_EQ(animations.findOrCreate("walk").entry().data(), nullptr);
}

TEST_F(AnimationManagersTest, FileListNamesThePackagedAnimationsFromOne)
{
    AnimationFileList list(db);
    // The package has five files, but the .events file is not an animation and does not count.
    ASSERT_EQ(list.count(), 4);
    std::vector<std::string> names;
    for (int32_t i = 1; i <= list.count(); ++i)
        names.push_back(list.name(i));
    // The order of the list is not part of the check.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"broken", "jump", "walk", "wave"}));
    // Positions run from 1 to count(); the ones just outside answer with this text instead of
    // failing.
    EXPECT_EQ(list.name(0), "Invalid INDEX");
    EXPECT_EQ(list.name(5), "Invalid INDEX");
    EXPECT_EQ(list.name(-1), "Invalid INDEX");
}

TEST_F(AnimationManagersTest, ReleaseFreesEveryAnimation)
{
    AnimationManagers managers(context);
    EXPECT_TRUE(managers.readTrackerSettings());
    ASSERT_TRUE(managers.animations().findOrCreate("walk").entry().loadHeader(nullptr));
    managers.release();
    // The records themselves are gone, not just their data.
    EXPECT_EQ(managers.animations().count(), 0u);
}

} // namespace
} // namespace qm

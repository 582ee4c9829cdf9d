/*
 * Spot-checks the constant tables that describe resource kinds, data managers and named resource
 * kinds, each looked up by an enumerator. Texts are compared by content, and where an empty text
 * is expected a null pointer would fail.
 */
#include "resources/manager/ResourceKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(ResourceKinds, TablesHoldTheKindsTexts)
{
    const ResourceKind& model = resourceKind(RK_MODEL);
    EXPECT_STREQ(model.kindName, "model");
    EXPECT_STREQ(model.shortName, "object");
    EXPECT_STREQ(model.headerExtension, ".mh4");
    EXPECT_STREQ(model.dataExtension, ".mkz");
    EXPECT_EQ(model.releaseStage, 2);
    EXPECT_EQ(model.allocateStage, 8);
    EXPECT_STREQ(resourceKind(RK_ANIMATION).secondExtension, ".events");
    EXPECT_EQ(resourceKind(RK_ANIMATION).allocateStage, 10);
    EXPECT_STREQ(resourceKind(RK_LIGHT).headerExtension, "");
    EXPECT_STREQ(resourceKind(RK_WAYPOINT).databaseName, "Game waypoints data");
    // The loop runs up to RK_KIND_COUNT, so a kind added before that enumerator is checked here as
    // well.
    for (int i = 0; i < RK_KIND_COUNT; ++i)
        EXPECT_STREQ(resourceKind(ResourceKindId(i)).mask, "") << i;

    const DataManagerDescriptor& globals = dataManagerDescriptor(DM_GLOBALS);
    EXPECT_STREQ(globals.packageMask, "var");
    EXPECT_STREQ(globals.singleFileExtension, ".ptxt4");
    EXPECT_STREQ(globals.singleFileName, "globals");
    // Compared as an offset from kSourceFolderBase, so the test holds whatever the base is.
    EXPECT_EQ(globals.sourceFolderEntry - kSourceFolderBase, 33);
    EXPECT_STREQ(dataManagerDescriptor(DM_DIALOG).textAttribute, "@");
    EXPECT_EQ(dataManagerDescriptor(DM_MORPH).integerAttribute, 1);

    EXPECT_STREQ(namedResourceKind(NK_SOUND_VOICE).dataName, "voice_ogg");
    EXPECT_STREQ(namedResourceKind(NK_DEBUG_LOCALES).mask, "loc_dbg");
}

} // namespace
} // namespace qm

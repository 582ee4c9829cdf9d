/*
 * Writes small save files with fixed times into temporary folders and checks the listing built
 * from them: which files count as saves, their order, and which file wins when a name occurs
 * twice.
 */
#include "SessionFixture.h"
#include "SaveTimes.h"

#include "game/SaveListing.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace qm::test {
namespace {

// Keeps the listing's own order, so comparing the result checks order as well as content.
std::vector<std::string> names(const SaveListing& listing)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < listing.count(); ++i)
        out.push_back(listing.at(i).name);
    return out;
}

TEST(SaveListing, ScansInTimeThenNameOrderWithUniqueNames)
{
    // The date and time texts depend on locale and time zone, so both stay fixed for the whole
    // test.
    LocaleAndZone pinned;
    LogCapture log;
    TempFolder user;
    TempFolder install;
    const std::vector<uint8_t> save = saveFileBytes(std::vector<uint8_t>(16, 1));
    writeFile(user.native("b.jpg"), save, kMonday);
    writeFile(user.native("A.b.jpg"), save, kMonday);
    writeFile(user.native("Old.JPG"), save, kMonday - 60);
    writeFile(user.native(".new.jpg.tmp"), save, kMonday); // a safe writer's temporary
    writeFile(install.native("b.jpg"), save, kMonday - 3600); // hidden by the user's b
    writeFile(install.native("c.jpg"), save, kMonday + 60);
    // Cut at the JPEG size from the trailer, leaving a plain picture without any save data.
    std::vector<uint8_t> picture(save.begin(), save.begin() + u32At(save, save.size() - 8));
    writeFile(install.native("picture.jpg"), picture, kMonday);

    SaveListing listing;
    // The first folder wins for b, though the install copy is older; a missing folder does not
    // fail the build.
    EXPECT_TRUE(listing.build({user.engine(), install.engine(), user.engine("missing")}));
    // a.b and b share a time, so their names decide.
    EXPECT_EQ(names(listing), (std::vector<std::string>{"old", "a.b", "b", "c"}));
    EXPECT_EQ(listing.at(2).path, user.engine("b.jpg"));
    const std::vector<std::string> texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Ignore broken save file [" + install.engine("picture.jpg") + "]"),
              1);

    const SaveInfo& entry = listing.at(1);
    EXPECT_EQ(entry.date, u"Monday 14 December 2026");
    EXPECT_EQ(entry.time, u"08:30");
    EXPECT_TRUE(entry.identifier.empty());

    // Building again replaces the earlier entries.
    EXPECT_TRUE(listing.build({user.engine("missing")}));
    EXPECT_EQ(listing.count(), 0);
}

TEST(SaveListing, NamesDifferingInCaseAreOneEntry)
{
    TempFolder folder;
    const std::vector<uint8_t> save = saveFileBytes(std::vector<uint8_t>(16, 1));
    // These are two files only where the file system tells case apart.
    writeFile(folder.native("Slot1.jpg"), save, kMonday);
    writeFile(folder.native("slot1.jpg"), save, kMonday);
    SaveListing listing;
    listing.build({folder.engine()});
    EXPECT_EQ(names(listing), std::vector<std::string>{"slot1"});
}

} // namespace
} // namespace qm::test

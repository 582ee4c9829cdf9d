// The dialog database over a package: its descriptor, label lookups by "dialog.label",
// loading once, missing and broken files, and dialogs made by qm-mkdata.
#include "SceneDataFixture.h"
#include "camera/CameraCommandList.h"
#include "game/DialogDataManager.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace qm {
namespace {

// The source of the package's "intro" dialog, as qm-mkdata reads it.
constexpr const char* kIntroSource = R"(# two labels written out of order; the tool sorts them
label hello
phrase hero\hello 2
  voice 0 hero
  camera 0.5 - [2 hall_cam *hero]
  script 1 - demo_step 1
  skip
  stop 0 -
phrase #end 0
  look 0 hero none
label a.b
phrase hero\dots
)";

// A player of a dialog, as the record lists it.
struct Player : ResourceUser {
    // The log messages quote this name. All players share it, so the tests tell them apart by
    // address.
    const char* resourceUserName() const override { return "intro.hello"; }
};

// Gives each test a manager over the fixture's package, with helpers that run qm-mkdata on a
// source text and count log records.
class DialogDataManagerTest : public test::SceneDataFixture {
protected:
    void TearDown() override
    {
        // Releases the dialogs while the base fixture is still up, since the manager was built on
        // its db and context.
        dialogs.releaseAll();
        SceneDataFixture::TearDown();
    }

    // The dialog file qm-mkdata makes of the text.
    std::vector<uint8_t> made(const std::string& source)
    {
        test::writeText(folder, "dialog.txt", source);
        // A failed run is reported together with the tool's output, but the helper still goes on
        // to read the result file.
        EXPECT_EQ(test::runTool(folder, "qm-mkdata", "dlg dialog.txt dialog.dlg"), 0)
            << test::readText(folder, "out.txt");
        const std::string bytes = test::readText(folder, "dialog.dlg");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // Counts records whose whole text is equal, which lets a test tell one attempt from two.
    size_t countOf(const std::string& text) const
    {
        const std::vector<LogRecord> records = log.records();
        return size_t(std::count_if(records.begin(), records.end(), [&](const LogRecord& r) { return r.text == text; }));
    }

    DialogDataManager dialogs{db, context};
};

TEST_F(DialogDataManagerTest, AnswersTheDescriptorAndNeverCompiles)
{
    EXPECT_STREQ(dialogs.sourceExtension(), ".xls");
    EXPECT_STREQ(dialogs.dataExtension(), ".dlg");
    EXPECT_EQ(dialogs.sourceFolder(), 37);
    EXPECT_STREQ(dialogs.description(), "Game dialogs data");
    EXPECT_STREQ(dialogs.packageMask(), "");
    EXPECT_STREQ(dialogs.textAttribute(), "@");
    EXPECT_EQ(dialogs.integerAttribute(), 0);
    EXPECT_STREQ(dialogs.singleFileExtension(), "");
    EXPECT_STREQ(dialogs.singleFileName(), "");
    MemoryStream stream;
    EXPECT_EQ(dialogs.loadResource(stream, "intro", 0), -1);
    EXPECT_EQ(dialogs.exportResource(stream, "intro"), 0);
    EXPECT_EQ(dialogs.readSingleFile(stream, "intro", 0), 0);
    EXPECT_EQ(dialogs.writeSingleFile(stream, "intro"), 0);
    EXPECT_TRUE(dialogs.initialize());

    // One refused call logs two texts: the reason, and the source file it was given.
    EXPECT_FALSE(dialogs.compile("dialogs/intro.xls", "intro.dlg", "intro", 0, 0));
    EXPECT_TRUE(logged("dialog compilation NOT possible in game"));
    EXPECT_TRUE(logged("Fail to compile dialog data from file [dialogs/intro.xls]"));
}

TEST_F(DialogDataManagerTest, FindsLabelsByTheLowerCasedFullNameAndLoadsOnce)
{
    // Four zero bytes make a dialog that loads but has no labels, which the outro lookup below
    // relies on.
    ASSERT_TRUE(build({file(".dlg", "intro", made(kIntroSource)), file(".dlg", "outro", {0, 0, 0, 0})}));
    EXPECT_EQ(dialogs.fileCount(), 2u);
    std::vector<std::string> names{dialogs.fileName(0), dialogs.fileName(1)};
    // The test asks for no particular order of the files, hence the sort.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"intro", "outro"}));
    EXPECT_EQ(dialogs.fileName(2), nullptr);

    const DialogLabel* hello = dialogs.findLabel("INTRO.Hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->name, "hello");
    ASSERT_EQ(hello->phrases.size(), 2u);
    EXPECT_TRUE(hello->hasClosingPhrase());
    const DialogPhrase& first = hello->phrases[0];
    EXPECT_EQ(first.name, "hero\\hello");
    EXPECT_EQ(first.delay, 2.0f);
    // Voice, camera and script make three; the stop after the "skip" line goes into the separate
    // skip list.
    ASSERT_EQ(first.commands.size(), 3u);
    EXPECT_EQ(first.commands[0].data, nullptr); // a voice without text
    ASSERT_NE(first.commands[1].cameraList(), nullptr);
    EXPECT_EQ(first.commands[1].cameraList()->count(), 1u);
    EXPECT_STREQ(first.commands[2].text(), "demo_step 1");
    ASSERT_EQ(first.skip.size(), 1u);
    EXPECT_STREQ(first.skip[0].text(), ""); // a stop with no text still has its payload
    EXPECT_STREQ(hello->phrases[1].commands[0].text(), "none");

    // Only the first dot splits.
    ASSERT_NE(dialogs.findLabel("intro.a.b"), nullptr);
    // The source has "a.b" as one whole label name, so a lookup that split at the last dot would
    // go wrong, and "b" alone finds nothing.
    EXPECT_EQ(dialogs.findLabel("intro.b"), nullptr);
    EXPECT_TRUE(logged("Can't find dialog label [b] in dialog [intro]"));
    EXPECT_EQ(dialogs.findLabel("intro"), nullptr);
    EXPECT_TRUE(logged("Invalid dialog label Name: must be [dialog.label], but [intro]"));

    // A dialog without labels loads and finds nothing.
    EXPECT_EQ(dialogs.findLabel("outro.hello"), nullptr);
    EXPECT_TRUE(logged("Can't find dialog label [hello] in dialog [outro]"));

    // The lookups above have already loaded this record. A second load must be refused and must
    // keep the data, or the label pointers handed out earlier would dangle.
    DialogDataManager::Record& record = dialogs.findOrCreate("intro");
    KzDialogData* loaded = record.entry().data();
    // No stream is needed to get the refusal: the message is about data already held, not about
    // the null argument.
    EXPECT_FALSE(record.entry().loadHeader(nullptr));
    EXPECT_TRUE(logged("Can't twice load dialog data [intro] header resource: Already in RAM"));
    EXPECT_EQ(record.entry().data(), loaded);
    EXPECT_EQ(dialogs.findLabel("intro.hello"), hello);
}

TEST_F(DialogDataManagerTest, AMissingOrBrokenDialogIsTriedOnceAndThenTreatedAsMissing)
{
    std::vector<uint8_t> broken = made(kIntroSource);
    // Half of a valid file is found in the package but can't be read to its end, while "ghost"
    // isn't in the package at all.
    broken.resize(broken.size() / 2);
    ASSERT_TRUE(build({file(".dlg", "broken", broken)}));

    // Two rounds separate the messages of loading from those of looking up: a failed load is
    // logged once, a failed lookup both times.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dialogs.findLabel("ghost.hello"), nullptr);
        EXPECT_EQ(dialogs.findLabel("broken.hello"), nullptr);
    }
    EXPECT_EQ(countOf("Fail while create dialog data [ghost]: Resource file [ghost.dlg] not found"), 1u);
    EXPECT_EQ(countOf("Can't find dialog [ghost]. Full request name is [ghost.hello]"), 2u);
    EXPECT_EQ(countOf("Can't read dialog [broken]"), 1u);
    EXPECT_EQ(countOf("Fail read dialog data [broken] header"), 1u);
    EXPECT_EQ(countOf("Can't find dialog [broken]. Full request name is [broken.hello]"), 2u);
    // The failed read leaves this flag on the record, which stays in the manager.
    EXPECT_TRUE(dialogs.findOrCreate("broken").entry().has(ResourceEntryBase::UNAVAILABLE));
    EXPECT_EQ(dialogs.dialogData("ghost"), nullptr);
}

TEST_F(DialogDataManagerTest, ARecordListsItsPlayersOnceAndRefusesMissingDialogs)
{
    // An empty dialog is enough, as only the record's list of players is tested.
    ASSERT_TRUE(build({file(".dlg", "intro", {0, 0, 0, 0})}));
    DialogRecord& intro = dialogs.findOrCreate("intro");
    Player a, b;
    ASSERT_TRUE(intro.pushReference(a));
    ASSERT_TRUE(intro.pushReference(b));
    EXPECT_TRUE(a.resourcePushed());
    // Here the player's own mark causes the refusal; clearing that mark below lets the push get as
    // far as the list, which logs other texts.
    EXPECT_FALSE(intro.pushReference(a));
    EXPECT_TRUE(logged("dialog data[intro]: Can't push dialog data [intro.hello] twice"));
    a.setResourcePushed(false); // listed, yet not marked: the list says no
    EXPECT_FALSE(intro.pushReference(a));
    EXPECT_TRUE(logged("Can't push dialog [intro.hello] to dialog data [intro]: Already registered"));
    EXPECT_TRUE(logged("Can't push dialog data [intro.hello] instance to repository"));
    // Brings mark and list into agreement again, so that the pop below can succeed.
    a.setResourcePushed(true);

    ASSERT_TRUE(intro.popReference(a));
    EXPECT_FALSE(a.resourcePushed());
    EXPECT_EQ(intro.references().count(), 1u);
    EXPECT_EQ(intro.references().at(0), &b);
    // The player is now neither marked nor listed, and the missing mark is what gets reported.
    EXPECT_FALSE(intro.popReference(a));
    EXPECT_TRUE(logged("Can't pop dialog data [intro.hello]: push first"));
    // Marked but not listed, the opposite case: the pop gets past the mark and fails at the list.
    a.setResourcePushed(true);
    EXPECT_FALSE(intro.popReference(a));
    EXPECT_TRUE(logged("Can't delete dialog [intro.hello] from dialog data references list [intro]"));
    EXPECT_TRUE(logged("Can't pop dialog data [intro.hello] instance from repository"));
    // A failed pop leaves the mark as it was; the successful one above cleared it.
    EXPECT_TRUE(a.resourcePushed());
    // The record lists players by address and outlives these local ones, so the last player is
    // taken out before the test ends.
    ASSERT_TRUE(intro.popReference(b));

    Player c;
    EXPECT_FALSE(dialogs.findOrCreate("ghost").pushReference(c));
    EXPECT_TRUE(logged("Can't push dialog data: resourse [ghost] is invalid"));
    EXPECT_FALSE(c.resourcePushed());
}

TEST_F(DialogDataManagerTest, TheToolRefusesWhatTheFormatCannotHold)
{
    // One character more than the 127 that the messages give as the limit.
    const std::string long128(128, 'n');
    // Each pair is a source text and a part of the message it must cause. Valid lines come first
    // where needed, so the tool gets as far as the line it should refuse.
    const std::pair<std::string, std::string> bad[] = {
        {"label " + long128 + "\n", "label name over 127 characters"},
        {"label l\nphrase " + long128 + "\n", "phrase name over 127 characters"},
        {"label l\nphrase a\\b\nhide 0 " + long128 + "\n", "object name over 127 characters"},
        {"label l\nlabel l\n", "label [l] repeated"},
        {"label l\nphrase a\\b\ncamera 0 - [[\n", "bad camera text [[[]"},
        {"label l\nphrase a\\b\nanim 0 hero [fly]\n", "bad anim text [[fly]]"},
        {"label l\nphrase a\\b\nwave 0 hero\n", "unknown command [wave]"},
        {"phrase a\\b\n", "phrase outside a label"},
        // delays the engine refuses: not finite, beyond ±1e6 s
        {"label l\nphrase a\\b nan\n", "bad phrase delay [nan]"},
        {"label l\nphrase a\\b\nhide inf hero\n", "a command needs a delay and an object"},
        {"label l\nphrase a\\b\nhide 1e30 hero\n", "a command needs a delay and an object"},
    };
    // The file names are the same for each case, so the output is searched right after its own
    // run. A failed check doesn't keep the remaining cases from running.
    for (const auto& [source, message] : bad) {
        test::writeText(folder, "bad.txt", source);
        EXPECT_NE(test::runTool(folder, "qm-mkdata", "dlg bad.txt bad.dlg"), 0) << message;
        EXPECT_NE(test::readText(folder, "out.txt").find(message), std::string::npos)
            << test::readText(folder, "out.txt");
    }
}

} // namespace
} // namespace qm

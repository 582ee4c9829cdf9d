/*
 * Checks the INI reader and writer mostly through text: a string is parsed from a MemoryStream,
 * and the object is written back and compared byte for byte. Other tests set values and comments
 * in code, or go through real files in a temporary folder. A Log installed by the fixture collects
 * the reports, so a test can compare the exact messages. Variables are reached through category
 * and variable, which create what is not there yet.
 */
#include "core/config/IniFile.h"
#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

namespace qm {
namespace {

// Base for the tests here: makes its own log current for the length of a test and offers the parse
// and write helpers. GoogleTest builds a fresh fixture per test, so messages do not carry over.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setCurrent(&log); }
    // Runs before the fixture is destroyed, so the current pointer is cleared while the log still
    // exists.
    void TearDown() override { Log::setCurrent(nullptr); }

    // Expects 1 even for texts with bad lines: those show up as log messages and do not make the
    // parse fail.
    static void parse(IniFile& ini, const std::string& text, bool lock = false)
    {
        MemoryStream stream(text.data(), int32_t(text.size()));
        EXPECT_EQ(ini.parse(stream, lock), 1);
    }
    static std::string written(const IniFile& ini)
    {
        MemoryStream stream;
        // The stream starts empty, so the returned total must equal its size.
        const int32_t total = ini.writeAll(stream);
        EXPECT_EQ(total, stream.size());
        return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const LogRecord& record : log.records())
            texts.push_back(record.text);
        return texts;
    }

    Log log;
};

// Parse, then write: sorted categories and variables, padding to the longest name (names
// without a value count), comment placement and blank lines.
TEST_F(IniFileTest, GoldenForms)
{
    struct Case { const char* name; const char* input; const char* output; };
    // long_name has 9 characters, so a is padded to 9 before the equals sign. A variable without a
    // value is not written but still counts: longer_name pads k to 11. A comment is written with a
    // blank line above it and belongs to the next valid definition, so one with no definition
    // after it is lost.
    const Case cases[] = {
        {"padding and quotes", "[c]\na = 1\nlong_name = \"x y\"\n", "[c]\na         = 1\nlong_name = \"x y\"\n"},
        {"sorted", "[b]\nz=1\ny=2\n[a]\nk=v\n", "[a]\nk = v\n\n[b]\ny = 2\nz = 1\n"},
        {"no blanks around =", "[c]\nname=value", "[c]\nname = value\n"},
        {"unquoted value ends at a blank", "[c]\nk = a b\nt =\tx\ty\n", "[c]\nk = a\nt = x\n"},
        {"quoted value ignores the rest", "[c]\nk = \"a b\" tail \"x\"\n", "[c]\nk = \"a b\"\n"},
        {"name loses its blanks", "[c]\n\t key \t = 5\n", "[c]\nkey = 5\n"},
        {"empty values count for the width", "[c]\nlonger_name =\nk = 1\nq = \"\"\n", "[c]\nk           = 1\n"},
        {"text after ] ignored", "[c] trailing\nk = 1\n", "[c]\nk = 1\n"},
        {"comments",
         "; top\n[video]\n\n; about width\n  ; second line\nwidth=800\nheight=600\n; dropped at the end\n",
         "\n; top\n[video]\nheight = 600\n\n; about width\n; second line\nwidth  = 800\n"},
        {"comment above a bad line goes to the next definition",
         "[c]\n; for k\nbad line\nk = 1\n", "[c]\n\n; for k\nk = 1\n"},
        {"category without ] keeps its name", "[video\nw = 1\n", "[video]\nw = 1\n"},
        {"variable before any category", "k = 1\n[c]\n", "[c]\n"},
        {"categories without values", "[a]\n[b]\n", "[a]\n\n[b]\n"},
    };
    for (const Case& c : cases) {
        IniFile ini;
        parse(ini, c.input);
        EXPECT_EQ(written(ini), c.output) << c.name;
    }
}

TEST_F(IniFileTest, BadLinesAreReportedByKeptLineNumber)
{
    struct Case { const char* input; const char* message; };
    // The number is zero-based and skips blank lines but counts comments: in the second case [c]
    // is 0, the note is 1 and novalue is 2. The quoted text has lost its trailing blanks.
    const Case cases[] = {
        {"k=1\n", "INI file error: expected category before line 0:\"k=1\""},
        {"[c]\n\n   \n; note\nnovalue\n", "INI file error: expected variable value operator '='  at line 2:\"novalue\""},
        {"\n[c\n", "INI file error: invalid category line 0:\"[c\""},
        {"[c]\n\nk = \"open  \n", "INI file error: expected variable value end braced [\"] at line 1:\"k = \"open\""},
    };
    for (const Case& c : cases) {
        // The log is shared by all cases of this test, so earlier messages have to go first.
        log.clear();
        IniFile ini;
        parse(ini, c.input);
        EXPECT_EQ(messages(), std::vector<std::string>({c.message})) << c.input;
    }
}

TEST_F(IniFileTest, GameIniLocksItsValues)
{
    IniFile ini;
    parse(ini, "[video]\nwidth = 800\nfast =\n", true);
    // This read does not lock, so it may add height but must leave the two variables of the
    // locking read alone, including fast, which has no value.
    parse(ini, "[video]\n; user note\nwidth = 1024\nfast = 1\nheight = 768\n", false);
    IniVariable& width = ini.category("video").variable("width");
    EXPECT_TRUE(width.locked());
    EXPECT_EQ(width.value(), "800");
    EXPECT_EQ(width.comment(), ""); // a skipped line leaves its comments too
    // The setters ignore a locked variable without any error.
    width.setString("5");
    width.setInt(5);
    width.setFloat(5);
    width.setBool(false);
    EXPECT_EQ(width.value(), "800");
    EXPECT_FALSE(ini.category("video").variable("fast").hasValue()); // locked without a value
    EXPECT_EQ(ini.category("video").variable("height").value(), "768");
    EXPECT_FALSE(ini.category("video").variable("height").locked());

    parse(ini, "[video]\nwidth = 640\n", true); // another locking read may change it
    EXPECT_EQ(width.value(), "640");
}

TEST_F(IniFileTest, TypedReaders)
{
    IniFile ini;
    parse(ini, "[c]\na = yes\nb = ON\nc = True\nd = 1\ne = Medium\nf = ultra\ng = 12abc\nh = 1,5\n");
    IniCategory& c = ini.category("c");
    bool flag = false;
    for (const char* name : {"a", "b", "c"})
        EXPECT_TRUE(c.variable(name).getBool(flag, false)) << name;
    // The text 1 does not count as true. The default applies only when there is no value, so the
    // default of true does not help here.
    EXPECT_FALSE(c.variable("d").getBool(flag, true));
    EXPECT_TRUE(c.variable("missing").getBool(flag, true));
    // The flag receives the same result that the call returns.
    EXPECT_TRUE(flag);

    const char* const names[] = {"low", "MEDIUM", "high"};
    int index = -1;
    // Names are matched without regard to case: Medium finds MEDIUM at index 1.
    EXPECT_EQ(c.variable("e").getEnum(index, 0, names), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(c.variable("missing").getEnum(index, 2, names), 2);
    EXPECT_EQ(c.variable("missing").getEnum(index, 7, names), 7); // no name to fall back on
    // Falling back because the variable has no value is not reported; an unknown name, as in the
    // next line, is.
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(c.variable("f").getEnum(index, 0, names), 0);
    EXPECT_EQ(messages(), std::vector<std::string>({"Invalid enum value in INI variable [f]: ultra"}));

    // The integer reader takes the leading digits and ignores the rest.
    EXPECT_EQ(c.variable("g").getInt(3), 12);
    EXPECT_EQ(c.variable("missing").getInt(3), 3);
    // A decimal comma is accepted like a point.
    EXPECT_EQ(c.variable("h").getFloat(0), 1.5f);
    // The float reader does not accept trailing letters, and it answers with this fixed number
    // instead of the default passed in.
    EXPECT_EQ(c.variable("g").getFloat(0), -12345.0f);
}

TEST_F(IniFileTest, SettersWriteTheirForms)
{
    IniVariable v("v");
    v.setBool(true);
    EXPECT_EQ(v.value(), "YES");
    v.setBool(false);
    EXPECT_EQ(v.value(), "NO");
    v.setInt(-42);
    EXPECT_EQ(v.value(), "-42");
    // Floats are written with two decimals, so finer digits do not survive a round trip.
    v.setFloat(2.5);
    EXPECT_EQ(v.value(), "2.50");
    // An empty text takes the value away altogether.
    v.setString("");
    EXPECT_FALSE(v.hasValue());
}

TEST_F(IniFileTest, CommentForms)
{
    IniFile ini;
    IniCategory& category = ini.category("video");
    // The text is a printf-style format. A category comment also gets a line break in front, which
    // a variable comment does not.
    category.setComment("Video %s", "settings");
    EXPECT_EQ(category.comment(), "\n;Video settings\n");
    IniVariable& v = category.variable("width");
    // A CR LF pair counts as one break, and each resulting line gets its own semicolon.
    v.setComment("one\r\ntwo");
    EXPECT_EQ(v.comment(), ";one\n;two\n");
    v.appendComment("three");
    EXPECT_EQ(v.comment(), ";one\n;two\n;three\n");
    // Empty lines become lone semicolons, so the comment keeps its number of lines.
    v.setComment("\n\nx");
    v.prependComment("first");
    EXPECT_EQ(v.comment(), ";first\n;\n;\n;x\n");
    // The formatted text is cut at 2047 characters; the semicolon in front and the line break at
    // the end make up the other 2.
    v.setComment("%s", std::string(3000, 'c').c_str());
    EXPECT_EQ(v.comment().size(), 2047u + 2);
    v.setInt(800);
    // Two line breaks open the text: the writer's blank line above a comment and the one stored in
    // the category comment.
    EXPECT_EQ(written(ini), "\n\n;Video settings\n[video]\n\n" + v.comment() + "width = 800\n");
}

TEST_F(IniFileTest, RereadingDoesNotMultiplyComments)
{
    IniFile ini;
    IniVariable& own = ini.category("c").variable("own");
    own.setComment("set by the program");
    own.setString("1");
    parse(ini, "[c]\n; from the file\nplain = 2\n");
    // Each round reads back text that already holds the comments. If the merge added them again,
    // the output would grow with every round.
    for (int round = 0; round < 3; ++round) {
        const std::string text = written(ini);
        parse(ini, text);
        EXPECT_EQ(written(ini), text) << round;
    }
    EXPECT_EQ(own.comment(), ";set by the program\n");
    EXPECT_EQ(ini.category("c").variable("plain").comment(), "; from the file\n");

    // A user's line above the program's comment is kept once.
    parse(ini, "[c]\n; user line\n;set by the program\nown = 1\n");
    EXPECT_EQ(own.comment(), "; user line\n;set by the program\n");
    // Lines the variable does not hold go in front of its comment.
    parse(ini, "[c]\n; other\nown = 1\n");
    EXPECT_EQ(own.comment(), "; other\n; user line\n;set by the program\n");
}

TEST_F(IniFileTest, UserCommentContainedInTheProgramsIsKept)
{
    IniFile ini;
    IniVariable& own = ini.category("c").variable("own");
    own.setComment("values: 0;1");
    own.setString("1");
    parse(ini, "[c]\n;1\nown = 1\n"); // ";1\n" stands inside the program's line, not as a line
    EXPECT_EQ(own.comment(), ";1\n;values: 0;1\n");
    // Both lines are already held in full, so merging them again must add nothing.
    parse(ini, "[c]\n;1\n;values: 0;1\nown = 1\n");
    EXPECT_EQ(own.comment(), ";1\n;values: 0;1\n");
}

TEST_F(IniFileTest, LineBreaksInValuesAreRefused)
{
    IniFile ini;
    IniVariable& v = ini.category("c").variable("v");
    v.setString("kept");
    // Written out as it stands, the last value would read back as a new category with a variable
    // y. Refusing keeps the old value.
    for (const char* value : {"a\nb", "a\rb", "x\n[other]\ny = 1"}) {
        v.setString(value);
        EXPECT_EQ(v.value(), "kept") << value;
    }
    EXPECT_EQ(written(ini), "[c]\nv = kept\n");
    EXPECT_EQ(messages().back(), "INI variable [v]: a value with a line break is refused");
}

TEST_F(IniFileTest, CutNameNeverEndsInABlank)
{
    IniFile ini;
    // A name is cut at 127 characters, here right after the first blank. The reader strips blanks
    // from names, so a blank left at the end would make the name read back differ from the one
    // looked up.
    const std::string name = std::string(126, 'k') + "  tail";
    ini.category("c").variable(name).setString("v");
    IniFile back;
    parse(back, written(ini));
    // Counted before the lookup below, which would itself create a missing variable.
    ASSERT_EQ(back.category("c").variableCount(), 1u);
    EXPECT_EQ(back.category("c").variable(name).value(), "v");
}

TEST_F(IniFileTest, ShortWriteIsAFailure)
{
    IniFile ini;
    // The whole text needs 109 bytes: 8 up to the value, 100 for the value and a line break.
    ini.category("c").variable("v").setString(std::string(100, 'x'));
    uint8_t bytes[40];
    MemoryStream small(static_cast<void*>(bytes), int32_t(sizeof bytes)); // takes what fits
    // A stream that takes only 40 bytes must give a negative result, not a short count.
    EXPECT_LT(ini.writeAll(small), 0);
}

TEST_F(IniFileTest, AnyValueReadsBackWhole)
{
    // Blanks, tabs and quotes would end or change a value if written carelessly. The last entry
    // has 1023 characters, the longest value that the reader keeps whole.
    const std::vector<std::string> values = {
        "tab\there", "\"starts quoted", "mid\"quote", "both \"quoted\" and spaced", "\"", "\"\"", "a\"",
        " lead", "trail ", "x=y", ";semi", std::string(1023, 'v'),
    };
    IniFile ini;
    for (size_t i = 0; i < values.size(); ++i)
        ini.category("c").variable("v" + std::to_string(i)).setString(values[i]);
    IniFile back;
    parse(back, written(ini));
    // Reading the written text must not produce a single complaint.
    EXPECT_TRUE(log.records().empty());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.category("c").variable("v" + std::to_string(i)).value(), values[i]) << values[i];
}

TEST_F(IniFileTest, LongValuesAreWrittenWhole)
{
    IniFile ini;
    const std::string value(5000, 'w');
    // The name is cut at 127 as soon as it is used, but a value has no such limit on writing; the
    // reader is what cuts it at 1023.
    ini.category("c").variable(std::string(200, 'n')).setString(value);
    const std::string text = written(ini);
    EXPECT_EQ(text, "[c]\n" + std::string(127, 'n') + " = " + value + "\n");
    IniFile back;
    parse(back, text);
    EXPECT_EQ(back.category("c").variable(std::string(127, 'n')).value(), value.substr(0, 1023));
}

TEST_F(IniFileTest, ReferencesSurviveInsertions)
{
    IniFile ini;
    // Held across 400 further insertions. The c categories sort before m, so a container that
    // moved its elements to stay sorted would leave this reference dangling.
    IniVariable& first = ini.category("m").variable("m");
    for (int i = 0; i < 200; ++i)
        ini.category("c" + std::to_string(i)).variable("v" + std::to_string(i));
    for (int i = 0; i < 200; ++i)
        ini.category("m").variable("v" + std::to_string(i));
    first.setString("kept");
    EXPECT_EQ(ini.category("m").variable("m").value(), "kept");
    // The 200 numbered categories plus m.
    EXPECT_EQ(ini.categoryCount(), 201u);
}

TEST_F(IniFileTest, ReadsAndWritesFiles)
{
    test::TempFolder folder;
    const std::string path = folder.engine("user\\games\\setup.ini");
    IniFile ini;
    ini.category("sound").variable("volume").setString("0.5");
    // The folders user and games do not exist yet, so writing has to create them.
    const int32_t total = ini.write(path);
    EXPECT_EQ(total, int32_t(std::string("[sound]\nvolume = 0.5\n").size()));
    EXPECT_EQ(readFileText(FilePath(path)), "[sound]\nvolume = 0.5\n");

    IniFile back;
    EXPECT_EQ(back.read(path, false), 1);
    EXPECT_EQ(back.category("sound").variable("volume").value(), "0.5");
    // A file that cannot be opened gives -1, while a successful read gives 1.
    EXPECT_EQ(back.read(folder.engine("missing.ini"), false), -1);
    // The path is logged before the file is opened, so the missing file leaves both its read line
    // and the error.
    const std::vector<std::string> expected = {
        "Write INI file to [" + path + "]",
        "Read INI file from [" + path + "]",
        "Read INI file from [" + folder.engine("missing.ini") + "]",
        "Can't read configuration file from  [" + folder.engine("missing.ini") + "]",
    };
    EXPECT_EQ(messages(), expected);
}

// A full disk (here: a file size limit) leaves the old file whole.
TEST_F(IniFileTest, FailedWriteKeepsTheOldFile)
{
    test::TempFolder folder;
    const std::string path = folder.engine("setup.ini");
    IniFile old;
    old.category("sound").variable("volume").setString("0.5");
    ASSERT_GT(old.write(path), 0);
    IniFile big;
    big.category("c").variable("v").setString(std::string(1000, 'x'));

    // The limit applies to the whole process, so the old value is kept and put back right after
    // the write.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Far less than the 1000-character value needs, so the write must break off partway.
    small.rlim_cur = 100;
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it turns
    // into an ordinary write error that the code under test can handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is checked further down, once the limit and the signal handler are back in place.
    const int32_t result = big.write(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_LT(result, 0);
    EXPECT_EQ(readFileText(FilePath(path)), "[sound]\nvolume = 0.5\n");
    EXPECT_EQ(messages().back(), "Can't write configuration file to [" + path + "]");
    // The failed attempt must not leave a temporary file of this name beside the target.
    EXPECT_FALSE(fileExists(folder.engine(".setup.ini.tmp")));
}

TEST_F(IniFileTest, UnwritableFileIsReported)
{
    test::TempFolder folder;
    IniFile ini;
    EXPECT_LT(ini.write(folder.engine()), 0); // a folder, not a file
    EXPECT_EQ(messages().back(), "Can't write configuration file to [" + folder.engine() + "]");
}

} // namespace
} // namespace qm

/*
 * Checks how the rules text of data.txt is parsed and how a parsed definition fills the package
 * path slots. The fixture splits a text into lines, parses them into one PackageRules object and
 * collects the log. Tests then compare the definitions, the fields of the first content rule or
 * the exact messages. A parse replaces the result of the one before, so a test can run many texts
 * through the same object.
 */
#include "core/file/TextLines.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "resources/PackageRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

class PackageRulesTest : public ::testing::Test {
protected:
    void SetUp() override { Log::setCurrent(&log); }
    void TearDown() override { Log::setCurrent(nullptr); }

    // Parses a rules text as the database reads data.txt.
    bool parse(const std::string& text)
    {
        TextLines lines;
        splitTextLines(lines, text, false);
        return rules.parse(lines.lines);
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const LogRecord& r : log.records())
            out.push_back(r.text);
        return out;
    }
    // The checked access throws when a definition or rule is missing, which fails the test instead
    // of reading past the end.
    const PackageContentRule& onlyRule() const { return rules.definitions().at(0).rules.at(0); }

    Log log;
    PackageRules rules;
};

TEST_F(PackageRulesTest, SyntaxErrorsFailTheReadWithTheLineAndItsText)
{
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"[data#.$]\n+sound.ogg [sound]", "1: Expected symbol '>>' at package source definition: \n--\n+sound.ogg [sound]\n--\n"},
        // Only spaces are trimmed: a tab before '#' makes a content line.
        {"[data#.$]\n\t# note", "1: Expected symbol '.' at package extension mask definition: \n--\n\t# note\n--\n"},
        {"[data#.$", "0: Expected symbol ']' at package definition end: \n--\n[data#.$\n--\n"},
        // Empty lines are not counted.
        {"[a]\n\n\n.x >> y\n-~", "2: Expected symbol '.' at package extension mask definition: \n--\n-~\n--\n"},
        {".ogg >> sound", "0: Expected package definition before content line: \n--\n.ogg >> sound\n--\n"},
        // A line past its limit is cut, here before its '>>'.
        {("[a]\nx.ogg" + std::string(1100, ' ') + ">> y").c_str(), nullptr},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(parse(c.text)) << c.text;
        // An error discards the definitions read before it too, such as the sound "[a]" with its
        // content line.
        EXPECT_TRUE(rules.definitions().empty());
        if (c.message) {
            EXPECT_EQ(texts(), std::vector<std::string>{c.message}) << c.text;
        }
    }
}

TEST_F(PackageRulesTest, CommentsBlankLinesAndEmptyFiles)
{
    EXPECT_TRUE(parse(""));
    EXPECT_TRUE(rules.definitions().empty());
    // Spaces before '#' still make a comment, a line of a tab and a space counts as blank, and the
    // text after ']' is ignored. A definition without content lines is valid.
    ASSERT_TRUE(parse("  # a comment\n\t \n[a]b\n[b#]\n.x >> y"));
    ASSERT_EQ(rules.definitions().size(), 2u);
    EXPECT_EQ(rules.definitions()[0].pattern, "a");
    EXPECT_TRUE(rules.definitions()[0].rules.empty());
    EXPECT_TRUE(rules.definitions()[1].hasHash);
    EXPECT_FALSE(rules.definitions()[1].hasDollar);
    EXPECT_TRUE(texts().empty());
}

TEST_F(PackageRulesTest, ContentLineFields)
{
    struct Case {
        const char* line;
        uint32_t flags;
        const char* word;
        int32_t wordPlus;
        const char* source;
        const char* packed;
        const char* pattern;
        int32_t sourcePlus;
    };
    // Plus signs are counted and taken off the word and the source. Brackets are removed when they
    // enclose the whole source: "+[data]" and the unclosed "[data" keep theirs in the pattern.
    // Without "->" the packed extension equals the source extension. A leading '~' gives flag 4,
    // and "-~" gives 2 and 4 together.
    const Case cases[] = {
        {"++word.tga->.dds >> [+data]", 8, "word", 2, ".tga", ".dds", "data", 1},
        {"word.ogg >> +[data]", 0, "word", 0, ".ogg", ".ogg", "[data]", 1},
        {"word.ogg >>\t[data", 0, "word", 0, ".ogg", ".ogg", "[data", 0},
        {"~+word.ogg >> s", 4, "word", 1, ".ogg", ".ogg", "s", 0},
        // After "-~" the text still begins with '~', which then belongs to the word.
        {"-~word.ogg >> s", 2 | 4, "~word", 0, ".ogg", ".ogg", "s", 0},
        {"-~+word.ogg >> s", 2 | 4, "word", 1, ".ogg", ".ogg", "s", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(parse(std::string("[p]\n") + c.line)) << c.line;
        const PackageContentRule& r = onlyRule();
        EXPECT_EQ(r.flags, c.flags) << c.line;
        EXPECT_EQ(r.word, c.word) << c.line;
        EXPECT_EQ(r.wordPlusCount, c.wordPlus) << c.line;
        EXPECT_EQ(r.sourceExtension, c.source) << c.line;
        EXPECT_EQ(r.packedExtension, c.packed) << c.line;
        EXPECT_EQ(r.sourcePattern, c.pattern) << c.line;
        EXPECT_EQ(r.sourcePlusCount, c.sourcePlus) << c.line;
    }
}

TEST_F(PackageRulesTest, OverlongWordAndSourceAreCut)
{
    // The word has 157 characters, 30 more than the 127 that are kept.
    const std::string word = std::string(30, 'a') + std::string(127, 'b');
    ASSERT_TRUE(parse("[p]\n" + word + ".ogg >> " + std::string(2000, 's')));
    // The end of the word survives, not its beginning, and each of the 30 dropped characters logs
    // one message.
    EXPECT_EQ(onlyRule().word, std::string(127, 'b'));
    EXPECT_EQ(texts(), std::vector<std::string>(30, "Can't add string to start : Out of pre-allocated buffer size"));
    // The line is cut to 1023 characters before it is read.
    EXPECT_EQ(onlyRule().sourcePattern.size(), 1023u - (word.size() + 8));
}

TEST_F(PackageRulesTest, PackagePathsOfADefinition)
{
    AppPaths paths;
    ASSERT_EQ(paths.setupFor("c:\\games\\q\\game.exe", ""), AppPaths::kLaunchMode);
    // The number and language slots must be set first, because they replace '#' and '$' in the
    // patterns below.
    paths.setSlot(AppPaths::kPackageNumber, "001");
    paths.setSlot(AppPaths::kPackageLanguage, "en");
    ASSERT_TRUE(parse("[pak\\Data#.$]\n++word.tga->.dds >> [src$#]\n[none#]\n[x]\n.y >> z"));
    EXPECT_EQ(rules.setPackagePaths(paths, 0), 2);
    // The pattern comes out in lower case, with "Data#.$" turned into "data001.en".
    EXPECT_STREQ(paths.get(AppPaths::kPackagePattern), "pak\\data001.en");
    EXPECT_STREQ(paths.get(AppPaths::kPackageFile), "c:\\games\\q\\pak\\data001.en");
    EXPECT_STREQ(paths.get(AppPaths::kPackageFileName), "data001.en");
    // The placeholders are replaced where they stand, so "src$#" puts the language before the
    // number.
    EXPECT_STREQ(paths.get(AppPaths::kPackageSourcePattern), "srcen001");
    // This is the root c:\games\q with its last two folders taken off.
    EXPECT_STREQ(paths.get(AppPaths::kPackageToolFolder), "c:");
    EXPECT_STREQ(paths.get(AppPaths::kPackageSourceExtension), ".tga");
    EXPECT_STREQ(paths.get(AppPaths::kPackagePackedExtension), ".dds");
    EXPECT_STREQ(paths.get(AppPaths::kPackageWord), "word");
    // Definition 1 exists but has no content line, which gives a different result from index 3,
    // one past the last of the three definitions.
    EXPECT_EQ(rules.setPackagePaths(paths, 1), PackageRules::kNoContent);
    EXPECT_EQ(rules.setPackagePaths(paths, 3), PackageRules::kNoDefinition);
}

} // namespace
} // namespace qm

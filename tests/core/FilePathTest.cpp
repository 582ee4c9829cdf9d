/*
 * Exercises FilePath as a list of components: text is split on append, then joined again with
 * backslashes by toString. Most tests build a path, change it through one or two calls and compare
 * either the components or the joined text. The extension test also installs a Log, because one of
 * its cases is expected to report.
 */
#include "core/file/FilePath.h"
#include "core/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

std::vector<std::string> componentsOf(const FilePath& path)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < path.count(); ++i)
        out.push_back(path.component(i));
    return out;
}

using Parts = std::vector<std::string>;

TEST(FilePath, AppendSplitsAndNormalises)
{
    struct Case { const char* text; Parts parts; };
    // Both slash kinds separate, surrounding quotes are dropped and doubled or trailing separators
    // leave no empty component, so \\a\\b gives just a and b.
    const Case cases[] = {
        {"C:/games/save/", {"C:", "games", "save"}},
        {"\"c:\\my games\\x.txt\"", {"c:", "my games", "x.txt"}},
        {"\\\\a\\\\b", {"a", "b"}},
        {"rel/x", {"rel", "x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        FilePath path;
        path.append(c.text);
        EXPECT_EQ(componentsOf(path), c.parts) << c.text;
    }
}

TEST(FilePath, DriveRestartsThePath)
{
    FilePath path("C:/games/save/");
    // A text that starts with a drive discards the earlier components; the relative y\z after it
    // is appended.
    path.append("D:\\x");
    EXPECT_EQ(componentsOf(path), (Parts{"D:", "x"}));
    path.append("y\\z");
    EXPECT_EQ(path.toString(), "D:\\x\\y\\z");
}

TEST(FilePath, LongTextsAndComponents)
{
    FilePath path("a");
    path.append(std::string(2048, 'x')); // longer than 2047: ignored
    EXPECT_EQ(path.count(), 1u);
    // A component is cut at 127 characters, whereas the 2048-character text above was dropped
    // whole.
    path.append(std::string(200, 'y'));
    ASSERT_EQ(path.count(), 2u);
    EXPECT_EQ(path.component(1), std::string(127, 'y'));
}

TEST(FilePath, ToStringCountsComponents)
{
    const FilePath path("C:\\games\\save");
    EXPECT_EQ(path.toString(2), "C:\\games");
    // Zero still yields the first component, and a negative or too large count yields the whole
    // path.
    EXPECT_EQ(path.toString(0), "C:");
    EXPECT_EQ(path.toString(-1), "C:\\games\\save");
    EXPECT_EQ(path.toString(9), "C:\\games\\save");
    EXPECT_EQ(FilePath().toString(), "");
}

TEST(FilePath, Extensions)
{
    FilePath path("c:\\shots\\shot.tga");
    path.setExtension(".jpg");
    EXPECT_EQ(path.toString(), "c:\\shots\\shot.jpg");
    path.removeExtension();
    EXPECT_EQ(path.toString(), "c:\\shots\\shot");
    path.removeExtension(); // no dot: unchanged
    EXPECT_EQ(path.toString(), "c:\\shots\\shot");

    Log log;
    Log::setCurrent(&log);
    FilePath dotOnly("c:\\.tga");
    dotOnly.setExtension(".jpg");
    // Uninstall the log before it goes out of scope, or the current pointer would dangle.
    Log::setCurrent(nullptr);
    EXPECT_EQ(dotOnly.toString(), "c:\\.jpg");
    ASSERT_EQ(log.recordCount(), 1u);
    EXPECT_EQ(log.records()[0].text, "FILEPATH [c:\\.tga] DELETED TO NULL");

    FilePath longName(std::string(127, 'n'));
    // The name already fills the 127 characters, so the extension cannot lengthen it.
    longName.setExtension(".ext");
    EXPECT_EQ(longName.last().size(), 127u);
}

TEST(FilePath, AppendPathAndRemoveLast)
{
    FilePath path("c:\\a");
    path.appendPath(FilePath("b\\c.txt"));
    EXPECT_EQ(path.toString(), "c:\\a\\b\\c.txt");
    path.removeLast();
    EXPECT_EQ(path.toString(), "c:\\a\\b");
    path.clear();
    path.removeLast();
    EXPECT_EQ(path.count(), 0u);
}

} // namespace
} // namespace qm

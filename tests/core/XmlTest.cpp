/*
 * Checks that XML is built and written correctly, from the escaping of single characters up to
 * whole files. Text is escaped when it is set on a node, so the tests can read the escaped form
 * back from the node, and saving only adds markup and layout. Two tests compare a saved file with
 * its full expected text, so a change to indentation, quotes or header lines shows up there.
 */
#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/xml/XmlDocument.h"
#include "core/xml/XmlEscape.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(Xml, EscapesWhenTextIsSet)
{
    struct Case { std::string text; const char* escaped; };
    // Narrow text is read as Windows-1251, so byte C0 becomes U+0410. The exclamation mark is
    // escaped as well, while the apostrophe stays as it is.
    const Case cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"Hi!", "Hi&#x0021;"},
        {"\xC0\xB8", "&#x0410;&#x0451;"},
        {"it's > x", "it's &gt; x"},
        {"\t\x7F\x88", "&#x0009;&#x007F;&#x20AC;"},
        // Controls XML 1.0 refuses even as references become the replacement character.
        {"\x01\n\r\x1B\x0C", "&#xFFFD;&#x000A;&#x000D;&#xFFFD;&#xFFFD;"},
    };
    for (const Case& c : cases) {
        XmlNode node("n");
        node.setText("%s", c.text.c_str());
        EXPECT_EQ(node.text(), c.escaped) << c.text;
        EXPECT_EQ(xmlEscape(c.text), c.escaped);
    }
}

TEST(Xml, WideTextIsDecimalReferences)
{
    XmlNode node("n");
    // Here even plain letters become references, padded to at least four digits: 'A' is 65 and
    // gives 0065.
    node.setWideText(u"A\u0410<");
    EXPECT_EQ(node.text(), "&#0065;&#1040;&#0060;");
    // Only characters XML 1.0 accepts: a pair is one code point, controls and lone halves are not.
    node.setWideText(std::u16string{u'\x01', u'\t', 0xD83D, 0xDE00, 0xDC00, 0xFFFF});
    // The pair D83D DE00 joins into 128512. The control, the lone half DC00 and FFFF each become
    // 65533, the replacement character.
    EXPECT_EQ(node.text(), "&#65533;&#0009;&#128512;&#65533;&#65533;");
}

TEST(Xml, AttributesAreReplacedByName)
{
    XmlNode node("n");
    node.setAttribute("id", "%d", 1);
    node.setAttribute("name", "%s", "x");
    // The second "id" takes the place of the first, so the order of the attributes stays as it
    // was.
    node.setAttribute("id", "%d", 2);
    ASSERT_EQ(node.attributes().size(), 2u);
    EXPECT_EQ(node.attributes()[0].name, "id");
    EXPECT_EQ(node.attributes()[0].value, "2");
}

TEST(Xml, LongTextsAreKeptWhole)
{
    const std::string long5000(5000, 'z');
    XmlNode node("n");
    node.setText("%s", long5000.c_str());
    node.setAttribute("a", "%s", long5000.c_str());
    // Escaping comes after formatting, so the angle brackets of the format itself are escaped too.
    const XmlNode& child = node.addTextChild("c", "<%s>", long5000.c_str());
    EXPECT_EQ(node.text(), long5000);
    EXPECT_EQ(node.attributes()[0].value, long5000);
    EXPECT_EQ(child.text(), "&lt;" + long5000 + "&gt;");
}

TEST(Xml, NodeReferencesSurviveFurtherNodes)
{
    XmlDocument doc;
    // The references must stay valid while 99 more roots and children are added. Nodes held by
    // value in a growing vector would move and leave them dangling.
    XmlNode& first = doc.addRoot("first");
    XmlNode& child = first.addChild("c0");
    for (int i = 1; i < 100; ++i) {
        doc.addRoot("more");
        first.addChild("c");
    }
    child.setText("still here");
    first.setAttribute("k", "v");
    EXPECT_EQ(doc.root(0).child(0).text(), "still here");
}

// Every form of the writer: header lines, attributes quoted by content, self-closing and
// text-only elements, nesting, and no final line feed.
TEST(Xml, GoldenDocument)
{
    test::TempFolder folder;
    XmlDocument doc;
    XmlNode& vars = doc.addRoot("variables");
    vars.setAttribute("count", "%d", 3);
    XmlNode& var = vars.addChild("var");
    var.setAttribute("name", "%s", "a<b & \"c\"");
    // The apostrophe makes the writer put this value in double quotes. That is possible because
    // double quotes inside a value are already escaped.
    var.setAttribute("title", "%s", "it's");
    var.setText("%s", "\xC0!");
    vars.addChild("empty");
    XmlNode& group = vars.addChild("group");
    group.addTextChild("item", "%.1f", 1.5);
    doc.addRoot("second");

    // Neither folder exists yet, so saving has to create both. It also replaces the extension .txt
    // with .xml, and filePath() gives the changed name.
    const std::string path = folder.engine("data\\sub\\vars.txt");
    doc.save(false, path, "objects.dtd", "vardump.xsl");
    EXPECT_EQ(doc.filePath(), folder.engine("data\\sub\\vars.xml"));
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n"
        "<!DOCTYPE objects SYSTEM \"objects.dtd\">\n"
        "<?xml-stylesheet type='text/xsl' href='vardump.xsl'?>\n"
        "\n"
        "  <variables count='3'>\n"
        "    <var name='a&lt;b &amp; &quot;c&quot;' title=\"it's\">&#x0410;&#x0021;</var>\n"
        "    <empty/>\n"
        "    <group>\n"
        "      <item>1.5</item>\n"
        "    </group>\n"
        "  </variables>\n"
        "  <second/>";
    EXPECT_EQ(readFileText(FilePath(doc.filePath())), expected);
}

TEST(Xml, HeaderWithoutDoctypeOrStylesheet)
{
    XmlDocument doc;
    doc.addRoot("r").setText("t");
    test::TempFolder folder;
    doc.save(true, folder.engine("out"), "", "");
    // An empty DTD name drops the DOCTYPE line, but an empty stylesheet name keeps its line with
    // an empty href. The name "out" has no extension and gains .xml.
    EXPECT_EQ(readFileText(FilePath(folder.engine("out.xml"))),
              "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n"
              "<?xml-stylesheet type='text/xsl' href=''?>\n"
              "\n  <r>t</r>");
}

} // namespace
} // namespace qm

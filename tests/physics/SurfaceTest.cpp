/*
 * Follows surface records through their forms: text source, packed resource, entry in the surface
 * database and material in a physics scene. The parser tests need no scene and compare captured
 * log messages exactly. The database tests put packed records into a package as .mat files, then
 * ask for them by name and check what is loaded, shared or made up. The last test carries one
 * record on into the scene and releases it again.
 */
#include "ByteBuilder.h"
#include "PhysicsTestFixture.h"

#include "core/stream/MemoryStream.h"

#include <fstream>
#include "physics/SurfaceDataManager.h"
#include "physics/SurfaceRecord.h"
#include "physics/SurfaceSource.h"
#include "platform/physics/Scene.h"
#include "support/LogCapture.h"

namespace qm::test {
namespace {

using Surfaces_ = PhysicsTestFixture;

// Gives a record's resource form as bytes, ready to be placed in a package as a .mat file.
std::vector<uint8_t> matFile(const SurfaceRecord& record)
{
    MemoryStream file;
    record.writeResource(file);
    return bytesOf(file);
}

const char* kSource = "[surface]\n"
                      "name = ice\n"
                      "dynamicFriction = 0.05\n"
                      "staticFriction = 0.1e1x\n"
                      "Restitution = 0.3\n"
                      "restitution combine = max\n"
                      "friction combine = multiply\n"
                      "Spring = true\n"
                      "spring_spring = 10\n"
                      "spring_damper = 2\n"
                      "spring_value = 0.5\n"
                      "Anysotropic = false\n"
                      "dynamicFrictionV = 0.25\n"
                      "staticFrictionV = 0.75\n";

TEST(SurfaceSource, ReadsLinesByPosition)
{
    SurfaceRecord record;
    ASSERT_TRUE(parseSurfaceSource(kSource, "ice", record));
    EXPECT_FLOAT_EQ(record.dynamicFriction, 0.05f);
    EXPECT_FLOAT_EQ(record.staticFriction, 1.0f); // the leading number, exponent included
    EXPECT_FLOAT_EQ(record.restitution, 0.3f);
    // Combine words are stored as numbers: max becomes 3 and multiply becomes 2.
    EXPECT_EQ(record.restitutionCombineMode, 3u);
    EXPECT_EQ(record.frictionCombineMode, 2u);
    // Equality, not a mask: "Anysotropic = false" must leave its flag clear while "Spring = true"
    // sets the only one.
    EXPECT_EQ(record.flags, uint32_t(SurfaceRecord::SPRING));
    EXPECT_FLOAT_EQ(record.damper, 2.0f);
    EXPECT_FLOAT_EQ(record.staticFrictionV, 0.75f);
    EXPECT_EQ(record.dirOfAnisotropy.x, 1.0f); // only read when anisotropic
}

TEST(SurfaceSource, MalformedLinesFailWithTheirMessage)
{
    // Returns kSource with the line at a zero-based index exchanged. A line is collected only when
    // its newline is met, so kSource has to end with one or its last line would be lost.
    const auto withLine = [](int line, const std::string& text) {
        std::vector<std::string> lines;
        std::string all = kSource, current;
        for (char c : all) {
            if (c == '\n') {
                lines.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        if (line < int(lines.size()))
            lines[size_t(line)] = text;
        else
            lines.resize(size_t(line));
        std::string out;
        for (const auto& l : lines)
            out += l + "\n";
        return out;
    };
    // The rows cover a status word in the wrong case, a value line without its equals sign, a bare
    // key and a blank last line. The message quotes the line as it was found.
    const struct {
        int line;
        std::string text;
        std::string message;
    } cases[] = {
        {7, "Spring = True", "Can`t read spring status from line [Spring = True]"},
        {2, "dynamicFriction 0.05", "Can`t read dynamic friction from line [dynamicFriction 0.05]"},
        {9, "spring_damper", "Can`t read [spring_damper] from line [spring_damper]"},
        {13, "", "Can`t read [staticFrictionV] from line []"},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        SurfaceRecord record;
        EXPECT_FALSE(parseSurfaceSource(withLine(c.line, c.text), "ice", record)) << c.line;
        // Comparing the whole list also proves that a bad line logs one message and nothing after
        // it.
        EXPECT_EQ(capture.texts(), std::vector<std::string>{c.message}) << c.line;
    }
    LogCapture capture;
    SurfaceRecord record;
    // Text with nothing but blank lines gets a different message, which names the source passed in
    // instead of quoting a line.
    EXPECT_FALSE(parseSurfaceSource("\n  \n", "empty.txt", record));
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"Can`t import surface [empty.txt]"});
}

TEST(SurfaceSource, UnknownCombineWordKeepsTheMode)
{
    std::string text = kSource;
    // Unlike a malformed line, an unknown combine word does not fail the parse; the record simply
    // keeps the mode it had.
    text.replace(text.find("= max"), 5, "= maximum");
    SurfaceRecord record;
    ASSERT_TRUE(parseSurfaceSource(text, "ice", record));
    EXPECT_EQ(record.restitutionCombineMode, 0u); // average, as new
}

TEST(SurfaceRecord, GoldenResourceFieldsAndRoundTrip)
{
    SurfaceRecord record;
    record.name = "ice";
    record.dynamicFriction = 0.5f;
    record.flags = SurfaceRecord::SPRING;
    record.targetValue = 4.0f;
    MemoryStream packed;
    ASSERT_GT(record.writeResource(packed), 0);
    // Writing leaves the position at the end, so the stream is rewound before each of the two
    // reads.
    packed.setPosition(0);
    MemoryStream plain;
    ASSERT_GE(plain.readPacked(packed, true, -1), 0);
    ByteBuilder golden;
    // The name is a length byte and its letters, 1 + 3 = 4 bytes, followed by fifteen fields of
    // four bytes: 4 + 60 = 64. Changing the order or width of a field breaks existing .mat data.
    golden.u8(3).text("ice").f32(0.5f).f32(1).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0);
    golden.u32(4).u32(0).u32(0).u32(0).f32(0).f32(0).f32(4);
    ASSERT_EQ(golden.size(), 64u);
    EXPECT_EQ(bytesOf(plain), golden.bytes);
    packed.setPosition(0);
    SurfaceRecord read;
    ASSERT_TRUE(read.readResource(packed));
    EXPECT_EQ(read.name, "ice");
    EXPECT_TRUE(read.materialDesc().hasSpring);
    EXPECT_FLOAT_EQ(read.materialDesc().targetValue, 4.0f);
}

TEST_F(Surfaces_, DatabaseReadsOnceFilesUnderStoredNameAndMakesMissingOnes)
{
    SurfaceRecord stone;
    stone.name = "stone";
    stone.restitution = 0.25f;
    SurfaceRecord renamed;
    renamed.name = "granite";
    // The second file is called "rock" but holds a record named "granite", to tell the file name
    // from the stored name.
    ASSERT_TRUE(build({file(".mat", "stone", matFile(stone)), file(".mat", "rock", matFile(renamed))}));
    SurfaceDataManager& surfaces = system->surfaces();
    SurfaceRecord* first = surfaces.get("stone");
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->restitution, 0.25f);
    // The same pointer shows that the second request was answered from the database without making
    // another record.
    EXPECT_EQ(surfaces.get("stone"), first);
    EXPECT_EQ(surfaces.get("rock")->name, "granite");
    EXPECT_EQ(surfaces.get("mud")->dynamicFriction, 1.0f);
    EXPECT_TRUE(logged("Can't find physics surface with name [mud]. Create missed surface with default properties"));
    // Null and empty differ: null selects the "default" surface, while an empty name is refused
    // with a log line and adds no entry.
    EXPECT_EQ(surfaces.get(nullptr)->name, "default");
    EXPECT_EQ(surfaces.get(""), nullptr);
    EXPECT_TRUE(logged("Can't assign empty physics surface []"));
    std::vector<std::string> names;
    for (size_t i = 0; i < surfaces.count(); ++i)
        names.push_back(surfaces.at(i).name);
    // Entries come out sorted by name, not in the order of the requests, and "rock" is listed only
    // as "granite".
    EXPECT_EQ(names, (std::vector<std::string>{"default", "granite", "mud", "stone"}));
}

TEST_F(Surfaces_, UnreadableMatKeepsTheRecord)
{
    // Two bytes are too few for a valid resource, yet the caller still gets a record bearing the
    // requested name, and the failure appears only in the log.
    ASSERT_TRUE(build({file(".mat", "broken", {0x01, 0x02})}));
    SurfaceRecord* record = system->surfaces().get("broken");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, "broken");
    EXPECT_TRUE(logged("Can't read physics surface [broken]: File format is invalid"));
}

TEST_F(Surfaces_, CompileParsesButNeverWrites)
{
    std::ofstream(folder.native("ice.txt")) << kSource;
    const std::string source = folder.engine("ice.txt");
    const std::string output = folder.engine("ice.mat");
    // The source itself is valid, so the false result comes from the save, and no output file may
    // be left behind.
    EXPECT_FALSE(system->surfaces().compile(source.c_str(), output.c_str(), "ice", 0, 0));
    EXPECT_TRUE(logged("Stream save not possible in release exe"));
    EXPECT_TRUE(logged("Can't save physics surface to [" + output + "]: IO write error"));
    EXPECT_FALSE(std::ifstream(folder.native("ice.mat")).good());
}

TEST_F(Surfaces_, SceneSurfacesBecomeMaterialsOncePerName)
{
    SurfaceRecord ice;
    ice.name = "ice";
    ice.dynamicFriction = 0.05f;
    ASSERT_TRUE(build({file(".mat", "ice", matFile(ice))}));
    const uint16_t index = scene->surfaceIndex("ice");
    EXPECT_NE(index, 0);
    // Asking again must reuse the material; a new index per request would fill the scene with
    // duplicates.
    EXPECT_EQ(scene->surfaceIndex("ice"), index);
    phys::MaterialDesc material;
    ASSERT_TRUE(scene->nxScene()->material(index, material));
    EXPECT_FLOAT_EQ(material.dynamicFriction, 0.05f);
    // Releasing removes the material from the scene, so an index obtained earlier must not be used
    // afterwards.
    scene->releaseSurfaces();
    EXPECT_FALSE(scene->nxScene()->hasMaterial(index));
}

} // namespace
} // namespace qm::test

/*
 * Checks how light sets get from packed records and from source text into LightSet objects. The
 * helpers make a 304-byte record, either through LightSet::write or field by field, and compress
 * it; build() puts such files into a package, and the library then loads a set when it is first
 * requested by name. Expected refusals are checked twice, by the null result and by the logged
 * message. The parser tests at the end work on plain text and need neither a package nor a
 * library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "SceneDataFixture.h"
#include "SceneTestBytes.h"
#include "SpoiledFloats.h"
#include "core/stream/StreamWriter.h"
#include "scene/LightSetLibrary.h"
#include "scene/LightSetSource.h"

namespace qm {
namespace {

// A compiled light set: the 304-byte record as one compressed block.
std::vector<uint8_t> compiled(const LightSet& set)
{
    MemoryStream record;
    StreamWriter out(record);
    set.write(out);
    MemoryStream file;
    record.writePacked(file, true, 9);
    return test::bytesOf(file);
}

// A packed file holding the given record bytes.
std::vector<uint8_t> packed(const std::vector<uint8_t>& record)
{
    MemoryStream raw(static_cast<const void*>(record.data()), int32_t(record.size()));
    MemoryStream file;
    raw.writePacked(file, true, 9);
    return test::bytesOf(file);
}

// The 304-byte record from its offsets: name, flags, exterior and interior colour sets,
// shadow power, density, length, softness and colour.
test::Bytes storedRecord()
{
    test::Bytes b;
    // The name's 128 bytes and the flags' 4 put the first float at offset 132. The 36 colour
    // floats that follow reach 276, and the last seven floats end the record at 304.
    b.fixed("stored", 128).u32(0x10);
    // Each value tells its own place: component c of a set is (set * 100 + c) / 64, so component 4
    // of the second set holds 104 / 64 = 1.625. A field read from a wrong offset therefore shows
    // up as a different number. Dividing by 64 is exact in a float, which lets the tests compare
    // with == instead of a tolerance.
    for (int set = 0; set < 2; ++set)
        for (int c = 0; c < 18; ++c)
            b.f32(float(set * 100 + c) / 64.0f);
    b.f32(2.0f).f32(8.0f).f32(3.0f).f32(0.5f).f32(0.1f).f32(0.2f).f32(0.3f);
    return b;
}

class LightSetLibraryTest : public test::SceneDataFixture {
protected:
    // Declared before the library, whose callback reads it through this, so it already holds 2 if
    // the library calls back while it is being constructed.
    int32_t details = 2;
    LightSetLibrary library{db, [this] { return details; }};
};

TEST_F(LightSetLibraryTest, SetsLoadOnceAndTheFixedPipelineTakesItsVariant)
{
    LightSet cave;
    cave.name = "stored name";
    cave.shadowPower = 3.0f;
    cave.exterior.colour[LightSetColours::DIFFUSE] = {0.5f, 0.25f, 0.0f};
    // The variant differs from the plain set in its shadow power alone, 7 against 3, so that value
    // tells which of the two files was loaded.
    LightSet ffp = cave;
    ffp.shadowPower = 7.0f;
    ASSERT_TRUE(build({file(".ls", "cave", compiled(cave)), file(".ls", "cave-ffp", compiled(ffp)),
                       file(".ls", "short", {1, 2, 3})}));

    LightSet* found = library.request("cave");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "cave");
    EXPECT_EQ(found->shadowPower, 3.0f);
    EXPECT_EQ(found->exterior.colour[LightSetColours::DIFFUSE], (Vector3{0.5f, 0.25f, 0.0f}));
    EXPECT_TRUE(found->flags & LightSet::FLAG_FROM_FILE);
    // Comparing pointers rather than contents shows that the second request hands back the same
    // object, so a caller's earlier pointer still refers to the set in use.
    EXPECT_EQ(library.request("cave"), found); // the packages are not read again

    // A second library over the same packages, with a detail level of 0, takes the "cave-ffp"
    // file. The set still goes by the requested name, so callers need not know that a variant was
    // chosen.
    LightSetLibrary fixed(db, [] { return 0; });
    LightSet* variant = fixed.request("cave");
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->name, "cave");
    EXPECT_EQ(variant->shadowPower, 7.0f);

    EXPECT_EQ(library.request("missing"), nullptr);
    EXPECT_TRUE(logged("Cannot find lightset with name [missing]. Created default lightset with used name"));
    EXPECT_EQ(library.request("short"), nullptr);
    EXPECT_TRUE(logged("Invalid data format in [short]"));
    EXPECT_EQ(library.request(""), nullptr);
    EXPECT_TRUE(logged("Can't request lightset with empty NAME!! []"));
    EXPECT_EQ(library.request("missing", true), nullptr);
    // Of all the requests made to this library, only "cave" left a set behind. The refused names
    // add nothing, and the variant belongs to the other library.
    EXPECT_EQ(library.count(), 1u);

    // The generic load path is refused: sets are loaded by request only.
    MemoryStream none;
    EXPECT_EQ(library.loadResource(none, "cave", 0), -1);
    EXPECT_TRUE(logged("This resource (LSL) loaded at request base only"));
}

TEST_F(LightSetLibraryTest, TheRecordFollowsItsOffsets)
{
    const test::Bytes record = storedRecord();
    // Guards the helper itself: if a field were added or dropped there, the checks below would
    // blame the library for a badly built record.
    ASSERT_EQ(record.data.size(), 304u);
    ASSERT_TRUE(build({file(".ls", "golden", packed(record.data))}));
    LightSet* set = library.request("golden");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->name, "golden"); // the requested name, not the stored one
    // The stored flags are kept and the from-file bit is added to them, so the result is compared
    // with both together.
    EXPECT_EQ(set->flags, 0x10u | LightSet::FLAG_FROM_FILE);
    // A colour takes three floats, so GLOBAL is components 0 to 2 and ENV, the sixth colour, is 15
    // to 17. The interior set starts again at 100, which puts its second colour, MAIN, at 103 to
    // 105.
    EXPECT_EQ(set->exterior.colour[LightSetColours::GLOBAL], (Vector3{0, 1, 2} * (1.0f / 64.0f)));
    EXPECT_EQ(set->exterior.colour[LightSetColours::ENV], (Vector3{15, 16, 17} * (1.0f / 64.0f)));
    EXPECT_EQ(set->interior.colour[LightSetColours::MAIN], (Vector3{103, 104, 105} * (1.0f / 64.0f)));
    EXPECT_EQ(set->shadowPower, 2.0f);
    EXPECT_EQ(set->shadowDensity, 8.0f);
    EXPECT_EQ(set->shadowLength, 3.0f);
    EXPECT_EQ(set->shadowSoftness, 0.5f);
    EXPECT_EQ(set->shadowColour, (Vector3{0.1f, 0.2f, 0.3f}));

    // Written back under its stored name and flags: the same bytes.
    LightSet copy = *set;
    // The name and the flags are what the request changed, so both are put back; the comparison
    // then covers the whole record, the padding after the name included.
    copy.name = "stored";
    copy.flags = 0x10;
    MemoryStream out;
    StreamWriter writer(out);
    copy.write(writer);
    EXPECT_EQ(test::bytesOf(out), record.data);

    // The library's source folder is the light-set entry of the path table.
    EXPECT_EQ(library.sourceFolder(), 80 - 39);
}

// A colour beyond 0..10 or a shadow value that is negative or not finite refuses the set,
// naming it; values at the bounds load.
TEST_F(LightSetLibraryTest, ColoursAndShadowValuesOutOfRangeAreRefused)
{
    // Each change touches one colour or shadow value of a default set, so a refusal can be put
    // down to that value. NaN needs its own case because every ordering comparison with it is
    // false: a test written as x < 0 || x > 10 would let it pass. The "bright" case holds the
    // upper bound itself, 10, which must still load.
    const struct {
        const char* name;
        std::function<void(LightSet&)> change;
        const char* message; // null: loads
    } cases[] = {
        {"hot", [](LightSet& s) { s.exterior.colour[LightSetColours::DIFFUSE].x = 1e30f; }, "Lightset [hot]: colour out of range"},
        {"dark", [](LightSet& s) { s.interior.colour[LightSetColours::GLOBAL].z = -0.5f; }, "Lightset [dark]: colour out of range"},
        {"murky", [](LightSet& s) { s.shadowColour.y = std::nanf(""); }, "Lightset [murky]: colour out of range"},
        {"weak", [](LightSet& s) { s.shadowPower = -1.0f; }, "Lightset [weak]: shadow out of range"},
        {"dense", [](LightSet& s) { s.shadowDensity = std::numeric_limits<float>::infinity(); }, "Lightset [dense]: shadow out of range"},
        {"bright", [](LightSet& s) { s.exterior.colour[LightSetColours::ENV] = {10, 10, 10}; }, nullptr},
    };
    std::vector<PackageWriter::File> files;
    for (const auto& c : cases) {
        LightSet set;
        c.change(set);
        files.push_back(file(".ls", c.name, compiled(set)));
    }
    // The package builds even with bad sets in it, since the range check under test is the one
    // made when a set is requested.
    ASSERT_TRUE(build(files));
    for (const auto& c : cases) {
        LightSet* set = library.request(c.name);
        EXPECT_EQ(set != nullptr, c.message == nullptr) << c.name;
        if (c.message) {
            EXPECT_TRUE(logged(c.message)) << c.name;
        }
    }
}

// Every float of the stored record spoiled in turn refuses the set by name, saying which
// kind of value was out of range.
TEST_F(LightSetLibraryTest, EveryStoredFloatIsCheckedWhenRead)
{
    const test::Bytes record = storedRecord();
    // The 36 colour floats end at 132 + 144 = 276, where the four shadow values begin; the shadow
    // colour follows them at 292.
    constexpr size_t kFirstFloat = 132, kShadowValues = 132 + 36 * 4, kShadowColour = kShadowValues + 16;
    std::vector<PackageWriter::File> files;
    std::vector<std::pair<std::string, const char*>> expected;
    for (size_t offset = kFirstFloat; offset < record.data.size(); offset += 4) {
        for (size_t k = 0; k < std::size(test::kSpoilers); ++k) {
            // Offset and spoiler index together make the name unique, for example "set276_0" for
            // the first spoiler put into the shadow power. Every file needs its own name, because
            // all of them go into one package and each is requested separately.
            const std::string name = "set" + std::to_string(offset) + "_" + std::to_string(k);
            files.push_back(file(".ls", name, packed(test::spoiled(record.data, offset, test::kSpoilers[k]))));
            // Offsets 276 to 288 are reported as shadow values. The shadow colour, from 292 on,
            // counts as a colour like the 36 floats before the shadow values.
            const bool shadow = offset >= kShadowValues && offset < kShadowColour;
            expected.emplace_back(name, shadow ? "shadow" : "colour");
        }
    }
    ASSERT_TRUE(build(files));
    for (const auto& [name, what] : expected) {
        EXPECT_EQ(library.request(name.c_str()), nullptr) << name;
        EXPECT_TRUE(logged("Lightset [" + name + "]: " + what + " out of range")) << name;
    }
}

TEST_F(LightSetLibraryTest, InitializeMakesTheBuiltInSets)
{
    ASSERT_TRUE(build({file(".ls", "selection_default", compiled(LightSet{}))}));
    EXPECT_TRUE(library.initialize());
    EXPECT_EQ(library.count(), 2u); // the packaged one waits for its first request
    const LightSet* sprite = library.request("lsdefaultsprite");
    ASSERT_NE(sprite, nullptr);
    for (const LightSetColours* c : {&sprite->exterior, &sprite->interior}) {
        EXPECT_EQ(c->colour[LightSetColours::GLOBAL], (Vector3{1, 1, 1}));
        EXPECT_EQ(c->colour[LightSetColours::MAIN], (Vector3{0, 0, 0}));
        EXPECT_EQ(c->colour[LightSetColours::AMBIENT], (Vector3{1, 1, 1}));
        EXPECT_EQ(c->colour[LightSetColours::SPECULAR], (Vector3{0, 0, 0}));
        EXPECT_EQ(c->colour[LightSetColours::ENV], (Vector3{1, 1, 1}));
    }
    // A null name asks for the default set, unlike an empty name, which is refused.
    const LightSet* byDefault = library.request(nullptr);
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->name, "default");
    EXPECT_EQ(byDefault->shadowDensity, 16.0f);
}

TEST_F(LightSetLibraryTest, CompilingRefusesBeforeWritingAnything)
{
    ASSERT_TRUE(build({}));
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // compile() opens it.
    std::ofstream(folder.native() + "/cave.txt") << "exterior diffuse 255 128 0\n";
    const std::string source = folder.engine("cave.txt");
    const std::string output = folder.engine("cave.ls");
    EXPECT_FALSE(library.compile(source.c_str(), output.c_str(), "cave", 0, 0));
    EXPECT_TRUE(logged("Stream save not possible in release exe"));
    EXPECT_TRUE(logged("Failed while write to file [" + output + "]"));
    EXPECT_FALSE(std::ifstream(folder.native() + "/cave.ls").good());
    // The added letter names a file that does not exist, so this call fails at opening the source,
    // before it gets as far as saving.
    EXPECT_FALSE(library.compile((source + "x").c_str(), output.c_str(), "cave", 0, 0));
    EXPECT_TRUE(loggedContaining("Cannot open lightset source file ["));
}

TEST(LightSetSourceTest, NumbersAndKeysAreReadAsTheSourceFormatSays)
{
    LightSet set;
    // Sections and keys match whatever their case. A minus sign is dropped and a comma reads as a
    // decimal point, so the global colour becomes 5, 0.5 and 1.5. Colours are then divided by 255,
    // while the shadow power is taken as it stands.
    parseLightSetSource("EXTERIOR\n Diffuse 255 128 0\n global -5 .5 1,5\nShadow\n power 2\n color 255 255 255\n",
                        set);
    EXPECT_EQ(set.exterior.colour[LightSetColours::DIFFUSE], (Vector3{1.0f, 128.0f / 255.0f, 0.0f}));
    EXPECT_FLOAT_EQ(set.exterior.colour[LightSetColours::GLOBAL].x, 5.0f / 255.0f);
    EXPECT_FLOAT_EQ(set.exterior.colour[LightSetColours::GLOBAL].y, 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(set.exterior.colour[LightSetColours::GLOBAL].z, 1.5f / 255.0f);
    EXPECT_EQ(set.shadowPower, 2.0f);
    EXPECT_EQ(set.shadowColour, (Vector3{1, 1, 1}));
    EXPECT_EQ(set.shadowDensity, 16.0f); // not given: the default
    // A key missing from its section is taken from a later one.
    EXPECT_EQ(set.interior.colour[LightSetColours::DIFFUSE], (Vector3{1, 0, 0}));
}

TEST(LightSetSourceTest, TheLeadingNumberOfWhatWasCollectedCountsAndIsNeverNegative)
{
    struct Case {
        const char* text;
        float value;
    };
    // Digits, points and commas are collected, with commas turned into points, and other
    // characters are dropped; the longest leading number of the result counts. So "255,128,0"
    // becomes "255.128.0" and gives 255.128, "1x2" joins up to 12, "-48.41" loses its sign, and a
    // lone comma leaves no digits and gives 0.
    const Case cases[] = {{"255,128,0", 255.128f}, {"1.2.3", 1.2f}, {"3..", 3.0f}, {"-48.41", 48.41f},
                          {"5.", 5.0f},           {",", 0.0f},      {".25", 0.25f}, {"1x2", 12.0f}};
    for (const Case& c : cases) {
        LightSet set;
        parseLightSetSource(std::string("shadow power ") + c.text + "\n", set);
        EXPECT_FLOAT_EQ(set.shadowPower, c.value) << c.text;
    }
}

} // namespace
} // namespace qm

/*
 * Writes models to memory, reads them back and checks the byte layout, the flags derived along the
 * way and the XML form. A default model is split in two: the header gives names, flags and bone
 * tables, and the data part, read later into the same model, adds the vertex streams. A sprite
 * model keeps its list in the header. Reads therefore go header first, through readModelHeader,
 * which creates the model, then data through the model's own read.
 */
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/xml/XmlNode.h"
#include "model/KzModelDefault.h"
#include "model/KzModelSprite.h"
#include "model/ModelFactory.h"
#include "model/ModelHeader.h"
#include "model/ModelKinds.h"
#include "support/LogCapture.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm {
namespace {

// Copies the bytes, so the offset need not be aligned. There is no bounds check: four bytes from
// offset must lie inside the stream.
uint32_t wordAt(MemoryStream& s, int32_t offset)
{
    uint32_t v = 0;
    std::memcpy(&v, s.data() + offset, 4);
    return v;
}

ModelFactory builtIns()
{
    ModelFactory factory;
    registerBuiltInModelKinds(factory, nullptr);
    return factory;
}

struct Files {
    MemoryStream header;
    MemoryStream data;
};

// Takes the model by plain reference because writing changes it: the element writer cuts a _hide
// ending from the name and sets the hidden flag. Both streams are rewound for reading.
Files writeBoth(KzModel& model)
{
    Files f;
    EXPECT_GT(writeModelHeader(f.header, model), 0);
    EXPECT_GE(model.write(f.data, false), 0);
    f.header.setPosition(0);
    f.data.setPosition(0);
    return f;
}

TEST(ModelFile, HeaderLayoutFollowsTheTableOfOffsets)
{
    auto model = test::twoElementModel();
    model->headerWord = 0xABCD;
    model->sourceTransform.translation = {7.0f, 8.0f, 9.0f};
    Files f = writeBoth(*model);
    EXPECT_EQ(wordAt(f.header, 0), 0xFA840097u);
    EXPECT_EQ(wordAt(f.header, 4), 0u);
    EXPECT_EQ(wordAt(f.header, 8), 0xABCDu);
    float tx = 0;
    // Nine rotation floats take 36 bytes after the three words, so the translation starts at 48
    // and the transform ends at 60.
    std::memcpy(&tx, f.header.data() + 12 + 36, 4);
    EXPECT_EQ(tx, 7.0f);
    EXPECT_EQ(wordAt(f.header, 60), 0x983FFA05u); // the property block
    // Property of an empty model: magic, texture set, four empty names, no rules.
    const int32_t afterProperty = 60 + 4 + 4 + 4 + 4;
    // The property block takes 16 bytes, which puts the counts at 76, 80 and 84 and the first
    // element block at 88.
    EXPECT_EQ(wordAt(f.header, afterProperty), 2u);       // elements
    EXPECT_EQ(wordAt(f.header, afterProperty + 4), 0u);   // lights
    EXPECT_EQ(wordAt(f.header, afterProperty + 8), 0u);   // particle links
    EXPECT_EQ(wordAt(f.header, afterProperty + 12), 0x81190FA8u);
    // The data file starts with the first element block.
    EXPECT_EQ(wordAt(f.data, 0), 0x81190FA8u);
}

TEST(ModelFile, HeaderAndDataReadBackTheModel)
{
    auto written = test::twoElementModel();
    Files f = writeBoth(*written);
    std::unique_ptr<KzModel> read;
    ASSERT_EQ(readModelHeader(f.header, builtIns(), read, "chest"), f.header.size());
    auto& model = static_cast<KzModelDefault&>(*read);
    ASSERT_EQ(model.elements.size(), 2u);
    // The writer cut the suffix and set the hidden bit; a "root" first bone is not skinned.
    EXPECT_EQ(model.elements[1]->name, "door");
    // The whole flag word is compared, so this also shows that kSkinned is not set.
    EXPECT_EQ(model.elements[1]->elementFlags, KzModelElement::kHidden);
    EXPECT_EQ(model.elements[0]->elementFlags, 0u);
    EXPECT_TRUE(model.elements[0]->levels[0].streams.empty());

    // The data file's zones replace the header's.
    auto& zones = static_cast<KzModelDefault&>(*written).actionZones;
    // The header was read with a zone called open; renaming it before the data part alone is
    // written again tells the two sources apart.
    zones[0].name = "close";
    MemoryStream data;
    ASSERT_GE(written->write(data, false), 0);
    data.setPosition(0);
    ASSERT_EQ(model.read(data, false, "chest"), data.size());
    EXPECT_EQ(model.actionZones.at(0).name, "close");
    ASSERT_EQ(model.elements[0]->levels[0].streams.size(), 1u);
    EXPECT_EQ(model.elements[0]->levels[0].indices.size(), 3u);
    EXPECT_TRUE(model.elements[0]->levels[0].has(KzMesh::kDataInMemory));
    model.release(0);
}

TEST(ModelFile, NamesOfFourCharactersOrFewerKeepTheirFlags)
{
    for (const char* name : {"_hide", "hide", "door_hide"}) {
        KzModelElement element;
        element.name = name;
        MemoryStream s;
        ASSERT_GE(element.write(s, true), 0);
        // _hide has five characters and is cut to an empty name, door_hide becomes door, and hide
        // is too short and stays as it is.
        const bool cut = std::string(name).size() >= 5;
        EXPECT_EQ(element.name, cut ? std::string(name).substr(0, std::strlen(name) - 5) : name);
        EXPECT_EQ((element.elementFlags & KzModelElement::kHidden) != 0, cut) << name;
        // No level has a bone table: the element counts as skinned.
        EXPECT_NE(element.elementFlags & KzModelElement::kSkinned, 0u);
    }
}

TEST(ModelFile, SizeSpansEveryLevelIncludingEmptyOnes)
{
    KzModelDefault none;
    Vector3 size;
    // With no level to span, the size comes out negative instead of 0, so a caller must be ready
    // for that.
    none.size(size);
    EXPECT_EQ(size.x, -20000.0f);
    EXPECT_EQ(size.z, -20000.0f);

    auto model = test::twoElementModel();
    KzMesh& empty = model->elements[1]->levels[2];
    empty.subsets.clear();
    empty.meshFlags |= KzMesh::kEmptyOrBad;
    empty.meshTransform.translation = {10.0f, 0.0f, 0.0f};
    empty.bounds.halfExtents = {2.0f, 0.0f, 0.0f};
    model->size(size);
    EXPECT_FLOAT_EQ(size.x, 12.0f - 0.0f); // from 0 (level at 1 +- 1) to 12 (the empty level)
    // In y the moved level covers 2 +- 1 and the levels at the origin hold the lower end at 0,
    // which gives 3.
    EXPECT_FLOAT_EQ(size.y, 3.0f);
    model->release(0);
}

TEST(ModelFile, LevelWithoutSubsetsIsFlaggedEmptyWhenRead)
{
    KzMesh level;
    MemoryStream s;
    ASSERT_GT(level.write(s, true), 0);
    s.setPosition(0);
    KzMesh read;
    ASSERT_EQ(read.read(s, true), s.size());
    EXPECT_TRUE(read.has(KzMesh::kEmptyOrBad));
}

TEST(ModelFile, TruncatedOrCorruptFilesFailTheRead)
{
    auto written = test::twoElementModel();
    Files f = writeBoth(*written);
    MemoryStream& bytes = f.header;
    // The cuts fall in the magic word, the transform, the property block, the first element and
    // just before the last byte.
    for (int32_t cut : {3, 40, 70, 100, bytes.size() - 1}) {
        MemoryStream part(static_cast<const void*>(bytes.data()), cut);
        std::unique_ptr<KzModel> model;
        EXPECT_LT(readModelHeader(part, builtIns(), model, "m"), 0) << cut;
        EXPECT_EQ(model, nullptr);
    }
    // A header that declares a light with no light records to read it.
    MemoryStream lights;
    lights.write(bytes.data(), bytes.size());
    const uint32_t one = 1;
    // Offset 80 holds the light count, between the element and the particle link counts.
    lights.writeAt(60 + 16 + 4, &one, 4);
    lights.setPosition(0);
    std::unique_ptr<KzModel> model;
    EXPECT_EQ(readModelHeader(lights, builtIns(), model, "m"), -1);
}

TEST(ModelFile, XmlNamesTheSetEntryFlagsOnly)
{
    KzModelDefault model;
    AnimationRule rule;
    rule.name = "idle";
    // Six bits are set here, two in 0x81 and four in 0xF00, but just two names are expected in the
    // XML.
    rule.entries.push_back({"stand", 0x81 | 0xF00, 1.0f});
    model.property.rules.push_back(rule);
    XmlNode root("root");
    model.writeXml(root);
    const XmlNode& node = root.child(0);
    EXPECT_EQ(node.name(), "model");
    const XmlNode* animation = nullptr;
    for (size_t i = 0; i < node.childCount(); ++i) {
        // The path goes from the property node's third child to its first rule and on to that
        // rule's first entry.
        if (node.child(i).name() == "property")
            animation = &node.child(i).child(2).child(0).child(0);
    }
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->childCount(), 2u);
    EXPECT_EQ(animation->child(0).text(), "loop");
    EXPECT_EQ(animation->child(1).text(), "encode");
}

TEST(ModelFile, XmlOfAParticleLinkNamesItsEffectAndBoneAndHoldsPoseAndSize)
{
    KzModelDefault model;
    ParticleLink link;
    link.name = "smoke";
    link.particle = "chimney_smoke";
    link.bone = "top";
    link.local.translation = {0, 2, 0};
    link.size = {1, 2, 3};
    model.particleLinks.push_back(link);
    XmlNode root("root");
    model.writeXml(root);
    const XmlNode& modelNode = root.child(0);
    const XmlNode& particles = modelNode.child(modelNode.childCount() - 1);
    ASSERT_EQ(particles.name(), "particles");
    ASSERT_EQ(particles.childCount(), 1u);
    const XmlNode& particle = particles.child(0);
    EXPECT_EQ(particle.name(), "particle");
    std::vector<std::pair<std::string, std::string>> attributes;
    for (const XmlAttribute& a : particle.attributes())
        attributes.emplace_back(a.name, a.value);
    EXPECT_EQ(attributes, (std::vector<std::pair<std::string, std::string>>{
                              {"name", "smoke"}, {"particle", "chimney_smoke"}, {"bone", "top"}}));
    ASSERT_EQ(particle.childCount(), 2u);
    EXPECT_EQ(particle.child(0).name(), "local");
    // Child 3 of the pose is its translation. Attribute 0 is taken by the type, so x, y and z are
    // attributes 1 to 3 and index 2 is y.
    EXPECT_EQ(particle.child(0).child(3).attributes()[2].value, "2.000000");
    EXPECT_EQ(particle.child(1).name(), "size");
    EXPECT_EQ(particle.child(1).attributes()[0].value, "Vector");
    EXPECT_EQ(particle.child(1).attributes()[3].value, "3.000000");
}

TEST(SpriteModel, ListReadsFromTheHeaderOnlyAndTheLastReadWins)
{
    KzModelSprite sprites;
    SpriteElement a;
    a.id = "logo";
    a.texture = "logo_tex";
    a.x = -5;
    a.spriteFlags = SpriteElement::kHasAlpha;
    sprites.sprites = {a, a};
    MemoryStream two;
    // A count word and two records of 32 bytes: 68 in all.
    ASSERT_EQ(sprites.write(two, true), 4 + 2 * (2 + 4 + 2 + 8 + 8 + 4 + 4));
    EXPECT_EQ(wordAt(two, 0), 2u);

    KzModelSprite read;
    MemoryStream none;
    // The data part reads nothing, so even an empty stream answers 0.
    EXPECT_EQ(read.read(none, false, "s"), 0);
    two.setPosition(0);
    ASSERT_EQ(read.read(two, true, "s"), two.size());
    sprites.sprites.resize(1);
    MemoryStream one;
    sprites.write(one, true);
    one.setPosition(0);
    // Reading into a model that already holds two sprites replaces the list; appending would leave
    // three.
    ASSERT_GT(read.read(one, true, "s"), 0);
    ASSERT_EQ(read.sprites.size(), 1u);
    EXPECT_EQ(read.sprites[0].x, -5);

    XmlNode root("root");
    read.writeXml(root);
    const XmlNode& sprite = root.child(0).child(1);
    EXPECT_EQ(sprite.name(), "sprite");
    bool negative = false;
    // The coordinate must come out signed, not as a large unsigned number.
    for (const auto& attribute : sprite.attributes())
        negative = negative || (attribute.name == "x" && attribute.value == "-5");
    EXPECT_TRUE(negative);
    EXPECT_EQ(sprite.child(0).name(), "has-alpha");
}

} // namespace
} // namespace qm

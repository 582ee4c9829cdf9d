/*
 * Turns line-based text into model files, and a model header back into XML. Mesh text is read a
 * line at a time into an ElementBuild, which gathers the vertices, triangles and bones of the
 * element being described. The next element line, or the end of the text, makes finishElement put
 * that geometry into the model, so an element's lines must follow its own element line. Sprites
 * need no gathering, as each line makes one finished record.
 */
#include "ModelText.h"

#include <cmath>

#include "core/stream/MemoryStream.h"
#include "core/xml/XmlDocument.h"
#include "core/xml/XmlNode.h"
#include "model/KzModelDefault.h"
#include "model/KzModelSprite.h"
#include "model/ModelFactory.h"
#include "model/ModelHeader.h"
#include "model/ModelKinds.h"
#include "model/VertexBounds.h"
#include "render/material/MaterialKindTable.h"

#include <algorithm>
#include <cfloat>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <unordered_set>

namespace qm::mkdata {
namespace {

constexpr int32_t kDefaultKind = 4; // position, normal, one texture coordinate pair
constexpr int32_t kDefaultBonedKind = 5; // the same with blend indices and weights
constexpr size_t kPalettePlaces = 255; // a vertex names its bone by one byte

struct ElementBuild {
    // Points into the model, which owns the element through a unique_ptr, so the address holds
    // while the list of elements grows. Null until the first element line.
    KzModelElement* element = nullptr;
    std::optional<int32_t> kind; // none given: by whether the element has bones
    std::vector<float> vertices; // x y z u v per vertex
    std::vector<uint32_t> indices;
    std::vector<std::string> bones;
    std::vector<std::string> motionBones;
    std::string texture;
    int32_t material = MaterialDesc{}.kind;
};

bool fail(std::string& error, int32_t line, const std::string& what)
{
    error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// The stream's reader refuses what lies beyond its bound; the text is held to the same one.
const std::string kOutOfBounds = "a value beyond +-1e6";

bool withinBounds(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), vertexValueInBounds);
}

// Level 0 gets the geometry as one subset over one stream; levels 1 and 2 stay empty.
bool finishElement(ElementBuild& b, std::string& error)
{
    if (!b.element)
        return true;
    KzMesh& level = b.element->levels[0];
    const uint32_t count = uint32_t(b.vertices.size() / 5);
    const int32_t kind = b.kind.value_or(b.bones.empty() ? kDefaultKind : kDefaultBonedKind);
    auto stream = KzMeshStream::create(kind, count);
    if (!stream)
        return fail(error, 0, "element " + b.element->name + ": unknown vertex kind");
    Vector3 low{FLT_MAX, FLT_MAX, FLT_MAX};
    Vector3 high{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (uint32_t v = 0; v < count; ++v) {
        const float* f = &b.vertices[size_t(v) * 5];
        stream->set(v, VertexComponent::Position, f);
        stream->set(v, VertexComponent::TexCoord0, f + 3);
        const float up[3] = {0.0f, 1.0f, 0.0f};
        stream->set(v, VertexComponent::Normal, up);
        // Every vertex follows the first bone of the palette in full.
        const uint8_t indices[4] = {0, 0, 0, 0};
        const float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        stream->set(v, VertexComponent::BlendIndices, indices);
        stream->set(v, VertexComponent::BlendWeights, weights);
        low = {std::min(low.x, f[0]), std::min(low.y, f[1]), std::min(low.z, f[2])};
        high = {std::max(high.x, f[0]), std::max(high.y, f[1]), std::max(high.z, f[2])};
    }
    // Without vertices the corners would still hold the FLT_MAX extremes, so the box becomes a
    // point at the origin.
    if (count == 0)
        low = high = Vector3{};
    MeshSubset subset;
    subset.vertexCount = count;
    subset.indexCount = uint32_t(b.indices.size());
    subset.material.kind = b.material;
    if (!b.texture.empty())
        subset.material.handles[MaterialDesc::Diffuse].init(b.texture.c_str(), 0, 0, 0, 0);
    // Only half the size goes into the bounds; the centre goes into meshTransform below. With low
    // (-1, 0, 2) and high (3, 4, 2) the half extents are (2, 2, 0) and the centre is (1, 2, 2).
    subset.bounds.halfExtents = (high + low * -1.0f) * 0.5f;
    level.subsets.push_back(subset);
    level.bounds.halfExtents = subset.bounds.halfExtents;
    level.meshTransform.translation = (high + low) * 0.5f;
    level.streams.push_back(std::move(stream));
    level.indices = b.indices;
    const std::unordered_set<std::string> motion(b.motionBones.begin(), b.motionBones.end());
    for (const std::string& name : b.bones) {
        MeshBone bone;
        bone.name = name;
        if (motion.count(name))
            bone.paletteSlot |= MeshBone::kRootMotionBit;
        level.bones.push_back(bone);
    }
    // Sorting comes before the places are handed out, so a place follows the bone's name and not
    // the order of the bone lines: hip then arm gives arm place 1 and hip place 2. The places are
    // or-ed in to keep a motion bit set above, and bones after the 255th get none.
    std::sort(level.bones.begin(), level.bones.end(), [](const MeshBone& a, const MeshBone& c) { return a.name < c.name; });
    // A skinned stream's bones take the palette places in table order.
    if (level.streams.front()->has(VertexComponent::BlendWeights))
        for (size_t i = 0; i < level.bones.size() && i < kPalettePlaces; ++i)
            level.bones[i].paletteSlot |= uint32_t(i + 1);
    // Clears the element pointer with the rest, so a second call does nothing and no kind, texture
    // or bone carries over to the next element.
    b = ElementBuild{};
    return true;
}

bool parseModelLine(std::istringstream& in, const std::string& word, KzModelDefault& model, ElementBuild& b,
                    int32_t line, std::string& error)
{
    if (word == "source") {
        Vector3& t = model.sourceTransform.translation;
        in >> t.x >> t.y >> t.z;
        if (!in.fail() && !withinBounds({t.x, t.y, t.z}))
            return fail(error, line, kOutOfBounds);
    } else if (word == "zone") {
        KzActionZone zone;
        in >> zone.name >> zone.action2parent.translation.x >> zone.action2parent.translation.y >>
            zone.action2parent.translation.z >> zone.size.x >> zone.size.y >> zone.size.z;
        // The numbers are judged before the optional bone is tried, because running out of words
        // there also fails the stream.
        const bool numbers = !in.fail();
        std::string key;
        if (numbers && in >> key && key == "bone")
            in >> zone.bone;
        if (!numbers || (key == "bone" && in.fail()))
            return fail(error, line, "bad values for 'zone'");
        if (!withinBounds({zone.action2parent.translation.x, zone.action2parent.translation.y,
                           zone.action2parent.translation.z, zone.size.x, zone.size.y, zone.size.z}))
            return fail(error, line, kOutOfBounds);
        model.actionZones.push_back(zone);
        return true;
    } else if (word == "element") {
        // The previous element must be closed while b still describes it; b.element is set to the
        // new one only afterwards.
        if (!finishElement(b, error))
            return false;
        model.elements.push_back(std::make_unique<KzModelElement>());
        b.element = model.elements.back().get();
        in >> b.element->name;
    } else if (!b.element) {
        return fail(error, line, "'" + word + "' outside an element");
    } else if (word == "kind") {
        int32_t kind = 0;
        in >> kind;
        b.kind = kind;
    } else if (word == "vertex") {
        float f[5] = {};
        in >> f[0] >> f[1] >> f[2];
        // Looks past blanks for a further word. The eof test comes first because skipping blanks
        // on a stream already at its end would fail it. The line [vertex 1 2 3] keeps u and v at
        // 0, while [vertex 1 2 3 0.5] is refused for its missing v.
        if (!in.fail() && !in.eof() && !(in >> std::ws).eof()) // texture coordinates, when given
            in >> f[3] >> f[4];
        if (in.fail())
            return fail(error, line, "bad values for 'vertex'");
        if (!withinBounds({f[0], f[1], f[2], f[3], f[4]}))
            return fail(error, line, kOutOfBounds);
        b.vertices.insert(b.vertices.end(), f, f + 5);
        return true;
    } else if (word == "triangle") {
        uint32_t a = 0, c = 0, d = 0;
        in >> a >> c >> d;
        b.indices.insert(b.indices.end(), {a, c, d});
    } else if (word == "bone") {
        b.bones.emplace_back();
        in >> b.bones.back();
        // The flag is optional; when it is absent the read fails the stream, and the clear below
        // keeps that from counting as a bad line.
        if (std::string flag; in >> flag && flag == "motion")
            b.motionBones.push_back(b.bones.back());
        in.clear();
    } else if (word == "texture") {
        in >> b.texture;
    } else if (word == "material") {
        in >> b.material;
        if (!in.fail() && !MaterialKindTable::valid(b.material))
            return fail(error, line, "material kind must be 0..61");
    } else {
        return fail(error, line, "unknown word '" + word + "'");
    }
    return !in.fail() || fail(error, line, "bad values for '" + word + "'");
}

// Calls handle with the rest of the line, its first word and its number, counted from 1. Blank and
// comment-only lines are skipped but still counted, so the numbers match the text. The first false
// from handle ends the reading.
template <typename LineHandler>
bool eachLine(const std::string& text, LineHandler handle)
{
    std::istringstream lines(text);
    std::string line;
    for (int32_t number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::string word;
        if (!(in >> word))
            continue;
        if (!handle(in, word, number))
            return false;
    }
    return true;
}

} // namespace

bool buildModel(const std::string& text, MemoryStream& header, MemoryStream& data, std::string& error)
{
    KzModelDefault model;
    ElementBuild build;
    const bool parsed = eachLine(text, [&](std::istringstream& in, const std::string& word, int32_t line) {
        return parseModelLine(in, word, model, build, line, error);
    });
    // The chain stops at its first failure, so nothing is written unless the whole text was read
    // and the last element closed. The model is released on failure too.
    const bool ok = parsed && finishElement(build, error) && writeModelHeader(header, model) >= 0 &&
                    model.write(data, false) >= 0;
    model.release(0);
    return ok;
}

bool buildSprites(const std::string& text, MemoryStream& header, std::string& error)
{
    KzModelSprite model;
    const bool parsed = eachLine(text, [&](std::istringstream& in, const std::string& word, int32_t line) {
        if (word != "sprite")
            return fail(error, line, "unknown word '" + word + "'");
        SpriteElement s;
        in >> s.id >> s.texture >> s.x >> s.y >> s.dx >> s.dy >> s.depth;
        if (in.fail())
            return fail(error, line, "bad sprite");
        // Written as a negated comparison so that a NaN, which compares false, is refused too.
        if (!(std::fabs(s.depth) <= SpriteElement::kMaxDepth))
            return fail(error, line, "depth out of range");
        for (std::string flag; in >> flag;)
            s.spriteFlags |= flag == "animated" ? SpriteElement::kAnimated : flag == "alpha" ? SpriteElement::kHasAlpha : 0;
        model.sprites.push_back(s);
        return true;
    });
    return parsed && writeModelHeader(header, model) >= 0;
}

bool exportModel(const std::string& bytes, const std::string& name, std::string& xml)
{
    ModelFactory factory;
    registerBuiltInModelKinds(factory, nullptr);
    MemoryStream stream(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
    std::unique_ptr<KzModel> model;
    if (readModelHeader(stream, factory, model, name.c_str()) < 0 || !model)
        return false;
    XmlDocument document;
    XmlNode& root = document.addRoot("resource");
    // The name is passed as an argument and not as the format, so a percent sign in it stays as it
    // is.
    root.setAttribute("name", "%s", name.c_str());
    model->writeXml(root);
    model->release(0);
    xml = document.content();
    return true;
}

} // namespace qm::mkdata

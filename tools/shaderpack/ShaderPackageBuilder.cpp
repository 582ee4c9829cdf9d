/*
 * Assembles the package entries by walking the engine's own shader lists, once for vertex and once
 * for pixel shaders. For each shader, buildPass first puts the definitions in place in the shared
 * ShaderSet, then add forms the key, expands the template with those definitions, assembles it and
 * stores the tokens as bytes. Template texts are cached in the builder, and the keys seen are
 * shared by both passes to catch duplicates. Names to leave out must be registered before build or
 * copy runs, since both filter while they append.
 */
#include "ShaderPackageBuilder.h"

#include "ShaderAssembler.h"
#include "TemplatePreprocessor.h"
#include "core/paths/AppPaths.h"
#include "render/shader/MultyShader.h"
#include "render/shader/ShaderNameTable.h"
#include "render/shader/ShaderSet.h"

#include <fstream>
#include <iterator>

namespace qm {

namespace {

// The template of each uber-shader, in the order of ShaderSet::multyShaders.
constexpr const char* kUberTemplates[][2] = {
    {"vs-dyn20", "ps-dyn20"},   {"vs-water20", "ps-water20"}, {"vs-waternorm20", "ps-waternorm20"},
    {"vs-vd", "ps-vd"},         {"vs-deph", "ps-deph"},       {"vs-particle20", "ps-particle20"},
};

} // namespace

// The set lives only for this constructor. Its profiles are kept so that leavesOut can split a key
// later, also in copy, which has no set.
ShaderPackageBuilder::ShaderPackageBuilder(std::string templateFolder) : folder_(std::move(templateFolder))
{
    AppPaths paths;
    const ShaderSet set(paths);
    profiles_[0] = set.profileOf(ShaderSet::LoadVertex);
    profiles_[1] = set.profileOf(ShaderSet::LoadPixel);
}

// Reads each template once and answers later requests from the map. The returned pointer stays
// valid while more templates are added, because std::map does not move its elements. A failed read
// is not cached.
const std::string* ShaderPackageBuilder::templateText(const std::string& name, std::string& error)
{
    auto found = templates_.find(name);
    if (found != templates_.end())
        return &found->second;
    const std::string path = folder_ + "/" + name + ".asm";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read template " + path;
        return nullptr;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return &templates_.emplace(name, std::move(text)).first->second;
}

// Expands with whatever definitions the set holds at the call, so the caller must have emitted
// them for this very shader. The key is recorded before the leave-out test, so a duplicate is an
// error even when the entry would be left out. Leaving an entry out counts as success.
bool ShaderPackageBuilder::add(ShaderSet& set, int32_t kind, const std::string& templateName,
                               const std::string& name, std::vector<ResourceContainer::Entry>& out,
                               std::string& error)
{
    const std::string key = set.profileOf(kind) + name;
    if (!keys_.insert(key).second) {
        error = "two entries have the key " + key;
        return false;
    }
    if (leavesOut(key))
        return true;
    const std::string* text = templateText(templateName, error);
    if (!text)
        return false;
    std::string source;
    std::vector<uint32_t> tokens;
    // Either step fills error, which then gets the template and key in front. Line numbers from
    // the assembler count the expanded source, where dropped lines leave no gap, and not the
    // template.
    if (!TemplatePreprocessor::expand(*text, set.defines(), source, error) ||
        !gfx::ShaderAssembler::assemble(source, tokens, error)) {
        error = templateName + " for " + key + ": " + error;
        return false;
    }
    ResourceContainer::Entry entry;
    entry.name = key;
    for (uint32_t t : tokens)
        for (int b = 0; b < 4; ++b)
            entry.data.push_back(uint8_t(t >> (8 * b)));
    out.push_back(std::move(entry));
    return true;
}

// Tries the whole key, then the key without its profile: with the profile "ps_2_0", the key
// "ps_2_0PS_OPS_A1" is also found under "PS_OPS_A1".
bool ShaderPackageBuilder::leavesOut(const std::string& key) const
{
    if (without_.count(key))
        return true;
    for (const std::string& profile : profiles_)
        if (key.starts_with(profile) && without_.count(key.substr(profile.size())))
            return true;
    return false;
}

// Needs no templates and does not look at keys_, so it works on a builder that has never built
// anything.
void ShaderPackageBuilder::copy(const ResourceContainer& package, std::vector<ResourceContainer::Entry>& out) const
{
    for (const ResourceContainer::Item& item : package.entries()) {
        ResourceContainer::Entry entry{std::string(item.name), {item.data.begin(), item.data.end()}};
        if (!leavesOut(entry.name))
            out.push_back(std::move(entry));
    }
}

bool ShaderPackageBuilder::buildPass(ShaderSet& set, int32_t kind, std::vector<ResourceContainer::Entry>& out,
                                     std::string& error)
{
    set.beginLoadPass(kind);
    const bool pixel = kind == ShaderSet::LoadPixel;
    const auto multys = set.multyShaders();
    for (size_t m = 0; m < multys.size(); ++m) {
        MultyShader& multy = *multys[m];
        // Passing true asks for the first key and false for the next one; a false result ends the
        // variants. The definitions must be emitted for the current key before add expands the
        // template.
        for (bool more = pixel ? multy.nextPixelKey(true) : multy.nextVertexKey(true); more;
             more = pixel ? multy.nextPixelKey(false) : multy.nextVertexKey(false)) {
            multy.emitDefines();
            const std::string name = pixel ? multy.pixelVariantName() : multy.vertexVariantName();
            // m indexes both lists, so kUberTemplates needs one row for each uber-shader at the
            // same position.
            if (!add(set, kind, kUberTemplates[m][pixel ? 1 : 0], name, out, error))
                return false;
        }
    }
    const int32_t count = pixel ? ShaderSet::kFixedPixelCount : ShaderSet::kFixedVertexCount;
    for (int32_t i = 0; i < count; ++i) {
        const ShaderNameTable::Named named = pixel ? ShaderNameTable::pixel(i) : ShaderNameTable::vertex(i);
        // A slot with a negative source has no shader and gets no entry.
        if (named.sourceId < 0)
            continue;
        // Set again for every fixed shader, since add reads the definitions from the set at that
        // moment.
        set.setBaseDefines();
        if (!add(set, kind, named.name, named.name, out, error))
            return false;
    }
    return true;
}

// Clearing keys_ lets the same builder build again without false duplicates; cached templates are
// kept, so changes on disk are not picked up. On failure, out may already hold the entries
// finished so far.
bool ShaderPackageBuilder::build(std::vector<ResourceContainer::Entry>& out, std::string& error)
{
    AppPaths paths;
    ShaderSet set(paths);
    set.engineValues().boneLimit = ShaderSet::kBoneLimit;
    set.engineValues().particleLimit = ShaderSet::kParticleLimit;
    keys_.clear();
    return buildPass(set, ShaderSet::LoadVertex, out, error) && buildPass(set, ShaderSet::LoadPixel, out, error);
}

} // namespace qm

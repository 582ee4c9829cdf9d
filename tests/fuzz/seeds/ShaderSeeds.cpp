// Seeds of the shader harness from the shader package: each fixed shader and a sample of
// the uber-shader variants, built from the templates as qm-shaderpack builds them. The
// hand-written shaders of tests/fuzz/seeds/shaders come through qm-shaderasm (scripts/fuzz).
#include "Seeds.h"
#include "ShaderPackageBuilder.h"

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace {

// Variants of one uber-shader differ in a few instructions: every entry of a length not seen
// before and every 16th of the others is enough to start from.
constexpr std::size_t kStride = 16;

} // namespace

void writeShaderSeeds(Seeds& seeds)
{
    ShaderPackageBuilder builder(QM_SHADER_TEMPLATES);
    std::vector<ResourceContainer::Entry> entries;
    std::string error;
    if (!builder.build(entries, error))
        return seeds.fail("shader package: " + error);
    std::set<std::size_t> lengths;
    std::size_t index = 0;
    for (const ResourceContainer::Entry& e : entries) {
        if (!lengths.insert(e.data.size()).second && index++ % kStride != 0)
            continue;
        std::string name = "package_" + e.name;
        for (char& c : name)
            c = (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
        seeds.put("shader", name, e.data);
    }
}

} // namespace qm::fuzz

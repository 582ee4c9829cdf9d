// Ambient-sound specs: the bytes parsed as variable text standing for the script globals;
// the specs at the paths of the first entries are collected (a text names one sound, an
// array several) and each entry is also parsed from its name with its text as the delay.
// Every spec has a known channel, a bounded name and a finite delay.
#include "FuzzSupport.h"
#include "scene/ambient/AmbientSoundSpec.h"
#include "script/ScriptVariable.h"
#include "script/ScriptVariableText.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void check(const qm::AmbientSoundSpec& spec)
{
    if (spec.channel < 0 || spec.channel > 3)
        qm::fuzz::fail("ambient_sounds", "a spec has an unknown channel");
    if (spec.name.size() > qm::AmbientSoundSpec::kNameLimit)
        qm::fuzz::fail("ambient_sounds", "a spec's name is longer than its field");
    if (!std::isfinite(spec.delay))
        qm::fuzz::fail("ambient_sounds", "a spec's delay is not finite");
}

// The entries in tree order with their dotted paths, at most kEntries of them.
constexpr size_t kEntries = 64;

void walk(qm::ScriptVariable& node, const std::string& path, std::vector<std::pair<std::string, qm::ScriptVariable*>>& out)
{
    for (qm::ScriptVariable& child : node.children()) {
        if (out.size() >= kEntries)
            return;
        const std::string at = path.empty() ? child.name() : path + "." + child.name();
        out.emplace_back(at, &child);
        walk(child, at, out);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    qm::ScriptVariable globals("globals", qm::SVT_ARRAY);
    qm::ScriptVariableText parser;
    if (!parser.parse(std::string_view(reinterpret_cast<const char*>(data), size), globals))
        return 0;
    std::vector<qm::AmbientSoundSpec> specs;
    bool start = true;
    std::vector<std::pair<std::string, qm::ScriptVariable*>> entries;
    walk(globals, "", entries);
    for (const auto& [path, entry] : entries) {
        qm::AmbientZones::collect(specs, &globals, path, start);
        specs.push_back(qm::AmbientSoundSpec::parse(entry->name(), entry, entry->toText()));
    }
    for (const qm::AmbientSoundSpec& spec : specs)
        check(spec);
    return 0;
}

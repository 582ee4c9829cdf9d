/*
 * Fills a tool's name list for one resource group. The group number picks either a packaged
 * extension or a scene object kind, the source supplies the names, and copyNames converts them
 * into the caller's list.
 */
#include "core/text/StringHelper.h"

#include "core/log/Log.h"
#include "core/text/FixedText.h"

namespace qm {
namespace {

// Indexed by the group number itself, so the order must follow Models, Particles, Animations:
// group 1 asks for ".effect".
constexpr const char* kGroupExtensions[] = {".mh4", ".effect", ".ani4"};
constexpr int kModelKind = 1;
constexpr int kParticleKind = 0;

void copyNames(const std::vector<std::string>& names, NameList& out)
{
    out.reserve(names.size());
    for (const std::string& name : names)
        out.push_back(fixedText(name));
}

} // namespace

bool StringHelper::listGroupResources(int group, NameList& out, const ResourceNameSource& source)
{
    // Cleared before the switch, so an unknown group also leaves the list empty.
    out.clear();
    switch (group) {
    case Models:
    case Particles:
    case Animations:
        copyNames(source.packagedNames(kGroupExtensions[group]), out);
        return true;
    case SceneModels:
        copyNames(source.sceneObjectNames(kModelKind), out);
        return true;
    case SceneParticles:
        copyNames(source.sceneObjectNames(kParticleKind), out);
        return true;
    default:
        Log::error("StringHelper: Group NOT supported");
        return false;
    }
}

} // namespace qm

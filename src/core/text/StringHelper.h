#pragma once

#include "core/text/NameList.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Where the tools' name lists come from: the resource database and the current scene.
class ResourceNameSource {
public:
    virtual ~ResourceNameSource() = default;
    // The packaged entries of one extension (with its dot), under the package mask its
    // resource manager uses, by entry index; an entry without an id gives an empty name.
    virtual std::vector<std::string> packagedNames(std::string_view extension) const = 0;
    // The current scene's objects of one game-object kind; empty without a scene.
    virtual std::vector<std::string> sceneObjectNames(int objectKind) const = 0;
};

class StringHelper {
public:
    enum Group : int { Models = 0, Particles = 1, Animations = 2, SceneModels = 3, SceneParticles = 4 };

    // Empties out and fills it with the group's names; false for an unknown group.
    static bool listGroupResources(int group, NameList& out, const ResourceNameSource& source);
};

} // namespace qm

#pragma once

#include "camera/SceneCamera.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

namespace qm::fuzz {

// A scene camera in a scene of its own, over an object repository that is current while the
// world lives; more cameras of the same scene read what one wrote.
struct CameraWorld {
    struct Current {
        explicit Current(ObjectRepository& repository) { ObjectRepository::setCurrent(&repository); }
        ~Current() { ObjectRepository::setCurrent(nullptr); }
    };

    ObjectRepository repository;
    Current current{repository};
    Scene scene{"island"};
    SceneCamera camera{scene, ""};
};

} // namespace qm::fuzz

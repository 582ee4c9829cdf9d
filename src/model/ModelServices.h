#pragma once

#include "model/KzMesh.h"

#include <functional>

namespace qm {

class ModelLightRecords;

// What mesh models use of the subsystems around them: the device as it is now (none in
// tools and before the device exists) and the embedded lights' records (none: a model with
// lights fails to read).
struct ModelServices {
    std::function<MeshDevice()> device;
    ModelLightRecords* lights = nullptr;

    MeshDevice currentDevice() const { return device ? device() : MeshDevice{}; }
};

} // namespace qm

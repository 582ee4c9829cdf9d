#pragma once

#include "model/ModelController.h"

namespace qm {

// Type 1 a character, 2 a boat, 3 a position controller, each for the model; any other
// type none, without a message. The engine registers it with the models at start-up.
std::unique_ptr<ModelController> createModelController(Model& model, int32_t type);

} // namespace qm

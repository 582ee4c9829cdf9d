#include "control/ModelController.h"

#include "control/PositionController.h"

namespace qm {

// Characters and boats come with their own controllers; until then they get none.
std::unique_ptr<ModelController> createModelController(Model& model, int32_t type)
{
    if (type == ModelController::POSITION)
        return std::make_unique<PositionController>(model);
    return nullptr;
}

} // namespace qm

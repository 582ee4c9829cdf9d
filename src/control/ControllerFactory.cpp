/*
 * Turns a controller type number into a newly built character, boat or position mover that the
 * caller owns; a number outside those three cases gives null.
 */
#include "control/ModelController.h"

#include "control/BoatControl.h"
#include "control/Character.h"
#include "control/PositionController.h"

namespace qm {

std::unique_ptr<ModelController> createModelController(Model& model, int32_t type)
{
    switch (type) {
    case ModelController::CHARACTER: return std::make_unique<Character>(model);
    case ModelController::BOAT: return std::make_unique<BoatControl>(model);
    case ModelController::POSITION: return std::make_unique<PositionController>(model);
    default: return nullptr;
    }
}

} // namespace qm

/*
 * Answers each request for a controller with null, whatever the type.
 */
#include "control/ModelController.h"

namespace qm {

std::unique_ptr<ModelController> createModelController(GameObject&, int32_t)
{
    return nullptr;
}

} // namespace qm

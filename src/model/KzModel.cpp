/*
 * Logs an error when a model is destroyed with gameContext still set.
 */
#include "model/KzModel.h"

#include "core/log/Log.h"
#include "render/RenderListEntry.h"

namespace qm {

KzModel::~KzModel()
{
    if (gameContext)
        Log::error(" KzModel  game context not released");
}

} // namespace qm

/*
 * Counts the scopes alive, so nested walks stay active until the outermost one ends.
 */
#include "script/EngineWalkScope.h"

namespace qm {
namespace {

int depth = 0;

} // namespace

EngineWalkScope::EngineWalkScope()
{
    ++depth;
}

EngineWalkScope::~EngineWalkScope()
{
    --depth;
}

bool EngineWalkScope::active()
{
    return depth > 0;
}

} // namespace qm

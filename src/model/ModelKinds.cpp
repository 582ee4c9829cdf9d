#include "model/ModelKinds.h"

#include "model/ModelFactory.h"

namespace qm {

void registerBuiltInModelKinds(ModelFactory& /*factory*/)
{
}

} // namespace qm

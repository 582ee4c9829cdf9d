#include "resources/PackageRecord.h"

namespace qm {

void PackageRecord::reset()
{
    headerNames.clear();
    headerNames.shrink_to_fit();
    stream.reset();
    mapping.close();
    flags = 0;
}

} // namespace qm

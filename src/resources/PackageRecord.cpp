/*
 * Closes a record's files and clears its flags but keeps its path.
 */
#include "resources/PackageRecord.h"

namespace qm {

void PackageRecord::reset()
{
    headerNames.clear();
    headerNames.shrink_to_fit();
    stream.reset();
    mapping.close();
    loadView.close();
    loadViewTried = false;
    flags = 0;
}

} // namespace qm

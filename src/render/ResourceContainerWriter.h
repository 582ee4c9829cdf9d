#pragma once

#include "render/ResourceContainer.h"

#include <vector>

namespace qm {

class MemoryStream;

// Writes a container's contents (the build tools make containers; the game only reads them).
class ResourceContainerWriter {
public:
    // Sorts the entries by unsigned byte order and writes count, then each length, name,
    // size and data. False when a name does not fit the 127-byte field.
    static bool write(std::vector<ResourceContainer::Entry> entries, MemoryStream& out);
    static bool lessByName(const ResourceContainer::Entry& a, const ResourceContainer::Entry& b);
};

} // namespace qm

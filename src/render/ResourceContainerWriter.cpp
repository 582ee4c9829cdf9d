/*
 * Writes entries in the layout that ResourceContainer::read() parses, sorted first because find()
 * searches by halves. The total size is worked out ahead, to refuse what a 32-bit stream size
 * can't hold and to reserve once.
 */
#include "render/ResourceContainerWriter.h"

#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>
#include <cstdint>

namespace qm {

bool ResourceContainerWriter::lessByName(const ResourceContainer::Entry& a, const ResourceContainer::Entry& b)
{
    // Plain char may be signed, which would put byte 0xE9 before 'a'; the casts give the same
    // order as the memcmp in find().
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
}

bool ResourceContainerWriter::write(std::vector<ResourceContainer::Entry> entries, MemoryStream& out)
{
    std::sort(entries.begin(), entries.end(), lessByName);
    // The stream grows in small steps: one reservation spares copying it at each step.
    int64_t total = 4;
    // An entry with a 5-byte name and 10 bytes of data adds 2 + 5 + 4 + 10 = 21.
    for (const auto& e : entries)
        total += 2 + int64_t(e.name.size()) + 4 + int64_t(e.data.size());
    if (total > INT32_MAX)
        return false;
    if (out.ownsBuffer() && out.tell() + total > out.capacity() && !out.reserve(int32_t(total)))
        return false;
    StreamWriter w(out);
    w.u32(uint32_t(entries.size()));
    for (const auto& e : entries) {
        // The count and the entries before this one are already in the stream when a name is
        // refused.
        if (e.name.size() >= size_t(ResourceContainer::kNameSize))
            return false;
        w.u16(uint16_t(e.name.size())).bytes(e.name.data(), int32_t(e.name.size()));
        w.u32(uint32_t(e.data.size())).bytes(e.data.data(), int32_t(e.data.size()));
    }
    return w.ok();
}

} // namespace qm

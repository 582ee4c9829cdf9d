#include "script/ScriptObjectTable.h"

#include <vector>

namespace qm {
namespace {

struct Entry {
    void* object = nullptr;
    uint32_t generation = 1;
};

// Built once and never destroyed: objects released during static destruction still retire.
struct Table {
    std::vector<Entry> entries = std::vector<Entry>(1); // slot 0 names nothing
    std::vector<uint32_t> free;
    uint32_t live = 0;
};

Table& table()
{
    static Table* const instance = new Table;
    return *instance;
}

} // namespace

namespace ScriptObjectTable {

uint32_t acquire(void* object)
{
    Table& t = table();
    uint32_t slot;
    if (!t.free.empty()) {
        slot = t.free.back();
        t.free.pop_back();
    } else {
        slot = uint32_t(t.entries.size());
        t.entries.emplace_back();
    }
    t.entries[slot].object = object;
    ++t.live;
    return slot;
}

void move(uint32_t slot, void* object)
{
    Table& t = table();
    if (slot != 0 && slot < t.entries.size())
        t.entries[slot].object = object;
}

// A new generation on every retirement, so a reused slot never answers an old handle.
// A slot whose generation would wrap is never used again: a wrapped count could make
// a handle of long ago, maybe of another class, answer for a new object.
void retire(uint32_t slot)
{
    Table& t = table();
    if (slot == 0 || slot >= t.entries.size() || !t.entries[slot].object)
        return;
    Entry& entry = t.entries[slot];
    entry.object = nullptr;
    --t.live;
    if (entry.generation == UINT32_MAX)
        return;
    ++entry.generation;
    t.free.push_back(slot);
}

void setGeneration(uint32_t slot, uint32_t generation)
{
    Table& t = table();
    if (slot != 0 && slot < t.entries.size() && generation != 0)
        t.entries[slot].generation = generation;
}

uint32_t generation(uint32_t slot)
{
    Table& t = table();
    return slot < t.entries.size() ? t.entries[slot].generation : 0;
}

void* resolve(ScriptHandle handle)
{
    Table& t = table();
    if (handle.slot == 0 || handle.slot >= t.entries.size())
        return nullptr;
    const Entry& entry = t.entries[handle.slot];
    return entry.generation == handle.generation ? entry.object : nullptr;
}

uint32_t liveCount()
{
    return table().live;
}

} // namespace ScriptObjectTable
} // namespace qm

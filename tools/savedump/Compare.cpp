/*
 * Loads two saves, splits each state into parts and walks the two part lists in step, printing a
 * line per part. load() must succeed for both files first, because the byte comparison indexes the
 * inflated states by the ranges it yields. A different header value alone already makes the result
 * 1.
 */
#include "Compare.h"

#include "SaveState.h"
#include "StateParts.h"

#include <cstdio>

namespace qm::savedump {
namespace {

bool masked(const StatePart& part, int32_t offset)
{
    for (const Range& time : part.times) {
        // Offsets count from the start of the state and the end is excluded: a field at 100 of
        // size 8 masks 100 to 107.
        if (offset >= time.offset && offset < time.offset + time.size)
            return true;
    }
    return false;
}

// The first offset inside the part where the two differ outside the time fields, or -1.
int32_t firstDifference(const std::vector<uint8_t>& a, const StatePart& pa, const std::vector<uint8_t>& b,
                        const StatePart& pb)
{
    // Only pa's size bounds the loop, so the caller must have found both sizes equal. A time field
    // of either file masks the byte, since the fields can lie at different places.
    for (int32_t i = 0; i < pa.range.size; ++i) {
        if (masked(pa, pa.range.offset + i) || masked(pb, pb.range.offset + i))
            continue;
        if (a[size_t(pa.range.offset + i)] != b[size_t(pb.range.offset + i)])
            return i;
    }
    return -1;
}

bool load(const char* path, LoadedSave& save, std::vector<StatePart>& parts)
{
    const LoadStep step = loadSave(path, save);
    if (step != LoadStep::State) {
        std::printf("[%s]: %s\n", path, loadFault(step));
        return false;
    }
    std::string fault;
    if (!splitState(save.state, parts, fault)) {
        std::printf("[%s]: the engine state's %s part is unreadable\n", path, fault.c_str());
        return false;
    }
    return true;
}

} // namespace

int compareSaves(const char* first, const char* second)
{
    LoadedSave a;
    LoadedSave b;
    std::vector<StatePart> pa;
    std::vector<StatePart> pb;
    if (!load(first, a, pa) || !load(second, b, pb))
        return 1;
    bool same = a.layout.headerValue == b.layout.headerValue;
    std::printf("header value %s\n", same ? "same" : "differs");
    // Once splitState() succeeds, both lists hold the same parts in the same order, so one index
    // serves both.
    for (size_t i = 0; i < pa.size(); ++i) {
        const char* name = pa[i].name.c_str();
        if (pa[i].range.size != pb[i].range.size) {
            std::printf("part %s differs in size %d %d\n", name, pa[i].range.size, pb[i].range.size);
            same = false;
            continue;
        }
        const int32_t at = firstDifference(a.state, pa[i], b.state, pb[i]);
        if (at < 0) {
            std::printf("part %s same\n", name);
            continue;
        }
        std::printf("part %s differs at +%d (state offset %d)\n", name, at, pa[i].range.offset + at);
        same = false;
    }
    return same ? 0 : 1;
}

} // namespace qm::savedump

#include "scene/PortalRoutes.h"

#include "scene/PortalCoverCandidates.h"

#include <algorithm>

namespace qm {

void PortalRoutes::clear(size_t portalCount)
{
    routes_.clear();
    keptBlocks_ = 0;
    freeBlocks_.clear();
    keptAt_.assign(portalCount * 2, 0);
    keptCount_.assign(portalCount * 2, 0);
    taken_.assign(portalCount * 2, 0);
    closed_.assign(portalCount * 2, 0);
    if (marks_.size() != portalCount) {
        marks_.assign(portalCount, 0);
        stamp_ = 0;
    }
}

// The cover test keeps one bit for each route a side keeps; a frame writes many routes.
static_assert(PortalRoutes::kRoutesPerSide <= 64);
static_assert(sizeof(PortalRoutes::Route) == 16);
// A side's block holds whole fours of slots, which coverCandidates reads.
static_assert(PortalRoutes::kRoutesPerSide % 4 == 0);

int32_t PortalRoutes::offer(size_t side, int32_t portal, int32_t area, int32_t parent, uint64_t portalBits)
{
    if (closed(side))
        return -1;
    const int32_t length = parent < 0 ? 0 : int32_t(routes_[size_t(parent)].length) + 1;
    const uint64_t bits = parent < 0 ? 0 : portalBits;
    const size_t first = firstKept(side);
    const uint32_t count = keptCount_[side];
    // The portal bits rule most kept routes out: only one whose bits are all among the new
    // one's, or that holds all of its bits, may share all its portals with it or hold all of
    // its portals; those count the kept route's portals among the new one's.
    const uint64_t worthCounting = count == 0 ? 0 : coverCandidates(keptBits_.data() + first, count, bits);
    uint64_t coveredByNew = 0;
    if (worthCounting != 0) {
        mark(parent);
        for (uint64_t left = worthCounting; left != 0; left &= left - 1) {
            const auto i = uint32_t(__builtin_ctzll(left));
            const Route& other = routes_[size_t(keptRoute_[first + i])];
            const int32_t shared = countMarked(other.parent);
            if (shared == int32_t(other.length))
                return -1;
            coveredByNew |= uint64_t(shared == length) << i;
        }
    }
    // Kept routes whose portals include all of the new one's are covered by it.
    if (coveredByNew != 0)
        dropKept(side, coveredByNew);
    if (taken_[side] < kRoutesPerSide)
        return add(side, portal, area, parent, uint32_t(length), bits);
    dropKept(side, ~uint64_t(0));
    return add(side, portal, area, -1, 0, 0);
}

// The route's fields go straight into the list: a record built on the caller's stack and
// read back whole would wait on its narrower stores.
int32_t PortalRoutes::add(size_t side, int32_t portal, int32_t area, int32_t parent, uint32_t length,
                          uint64_t portalBits)
{
    const auto index = int32_t(routes_.size());
    routes_.push_back({portal, area, parent, length, 0, 0});
    ++taken_[side];
    if (length == 0) {
        // A closed side takes no other route: its slots go to the next side that opens.
        closed_[side] = 1;
        if (keptAt_[side] != 0)
            freeBlocks_.push_back(keptAt_[side]);
        keptAt_[side] = 0;
        keptCount_[side] = 0;
        return index;
    }
    if (keptAt_[side] == 0) {
        if (freeBlocks_.empty()) {
            keptAt_[side] = ++keptBlocks_;
            if (keptRoute_.size() < size_t(keptBlocks_) * kRoutesPerSide) {
                keptBits_.resize(size_t(keptBlocks_) * kRoutesPerSide);
                keptRoute_.resize(size_t(keptBlocks_) * kRoutesPerSide);
            }
        } else {
            keptAt_[side] = freeBlocks_.back();
            freeBlocks_.pop_back();
        }
    }
    const size_t slot = firstKept(side) + keptCount_[side]++;
    keptBits_[slot] = portalBits;
    keptRoute_[slot] = index;
    return index;
}

// Drops the routes of the given slots; the others close up in their order.
void PortalRoutes::dropKept(size_t side, uint64_t slots)
{
    const size_t first = firstKept(side);
    const uint32_t count = keptCount_[side];
    uint32_t out = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if ((slots >> i) & 1) {
            routes_[size_t(keptRoute_[first + i])].dropped = 1;
            continue;
        }
        keptBits_[first + out] = keptBits_[first + i];
        keptRoute_[first + out++] = keptRoute_[first + i];
    }
    keptCount_[side] = uint8_t(out);
}

void PortalRoutes::mark(int32_t route)
{
    if (++stamp_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0);
        stamp_ = 1;
    }
    for (; route >= 0; route = routes_[size_t(route)].parent)
        marks_[size_t(routes_[size_t(route)].portal)] = stamp_;
}

int32_t PortalRoutes::countMarked(int32_t route) const
{
    int32_t count = 0;
    for (; route >= 0; route = routes_[size_t(route)].parent)
        count += marks_[size_t(routes_[size_t(route)].portal)] == stamp_ ? 1 : 0;
    return count;
}

} // namespace qm

#include "scene/PortalRoutes.h"

#include <algorithm>

namespace qm {

void PortalRoutes::clear(size_t portalCount)
{
    routes_.clear();
    kept_.resize(portalCount * 2);
    for (std::vector<Kept>& side : kept_)
        side.clear();
    taken_.assign(portalCount * 2, 0);
    closed_.assign(portalCount * 2, 0);
    if (marks_.size() != portalCount) {
        marks_.assign(portalCount, 0);
        stamp_ = 0;
    }
}

namespace {

uint64_t portalBit(int32_t portal)
{
    return uint64_t(1) << ((uint32_t(portal) * 0x9E3779B1u) >> 26);
}

} // namespace

int32_t PortalRoutes::offer(size_t side, int32_t portal, int32_t area, int32_t parent)
{
    if (closed(side))
        return -1;
    const Route* from = parent < 0 ? nullptr : &routes_[size_t(parent)];
    const int32_t length = from ? from->length + 1 : 0;
    const uint64_t bits = from ? from->portalBits | portalBit(from->portal) : 0;
    std::vector<Kept>& kept = kept_[side];
    // The portal bits rule most pairs out; the others count the kept route's portals among
    // the new one's.
    bool marked = false;
    bool covers = false;
    coveredByNew_.assign(kept.size(), 0);
    for (size_t i = 0; i < kept.size(); ++i) {
        const Kept& other = kept[i];
        const bool mayCover = other.length <= length && (other.portalBits & ~bits) == 0;
        const bool mayBeCovered = length <= other.length && (bits & ~other.portalBits) == 0;
        if (!mayCover && !mayBeCovered)
            continue;
        if (!marked) {
            mark(parent);
            marked = true;
        }
        const int32_t shared = countMarked(routes_[size_t(other.route)].parent);
        if (shared == other.length)
            return -1;
        coveredByNew_[i] = shared == length ? 1 : 0;
        covers = covers || shared == length;
    }
    // Kept routes whose portals include all of the new one's are covered by it.
    if (covers) {
        size_t out = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (coveredByNew_[i])
                routes_[size_t(kept[i].route)].dropped = true;
            else
                kept[out++] = kept[i];
        }
        kept.resize(out);
    }
    if (taken_[side] < kRoutesPerSide)
        return add(side, {portal, area, parent, length, false, false, bits});
    for (const Kept& other : kept)
        routes_[size_t(other.route)].dropped = true;
    kept.clear();
    return add(side, {portal, area, -1, 0});
}

int32_t PortalRoutes::add(size_t side, const Route& route)
{
    const auto index = int32_t(routes_.size());
    routes_.push_back(route);
    kept_[side].push_back({route.portalBits, route.length, index});
    ++taken_[side];
    if (route.length == 0)
        closed_[side] = 1;
    return index;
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

#include "scene/PortalRoutes.h"

#include <algorithm>

namespace qm {

void PortalRoutes::clear(size_t portalCount)
{
    routes_.clear();
    kept_.resize(portalCount * 2);
    for (std::vector<int32_t>& side : kept_)
        side.clear();
    taken_.assign(portalCount * 2, 0);
    closed_.assign(portalCount * 2, 0);
    if (marks_.size() != portalCount) {
        marks_.assign(portalCount, 0);
        stamp_ = 0;
    }
}

int32_t PortalRoutes::offer(size_t side, int32_t portal, int32_t area, int32_t parent)
{
    const int32_t length = parent < 0 ? 0 : routes_[size_t(parent)].length + 1;
    std::vector<int32_t>& kept = kept_[side];
    if (closed(side))
        return -1;
    mark(parent);
    shared_.clear();
    for (int32_t other : kept) {
        const Route& route = routes_[size_t(other)];
        const int32_t shared = countMarked(route.parent);
        if (shared == route.length)
            return -1;
        shared_.push_back(shared);
    }
    // Kept routes whose portals include all of the new one's are covered by it.
    size_t out = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (shared_[i] == length)
            routes_[size_t(kept[i])].dropped = true;
        else
            kept[out++] = kept[i];
    }
    kept.resize(out);
    if (taken_[side] < kRoutesPerSide)
        return add(side, {portal, area, parent, length});
    for (int32_t other : kept)
        routes_[size_t(other)].dropped = true;
    kept.clear();
    return add(side, {portal, area, -1, 0});
}

int32_t PortalRoutes::add(size_t side, const Route& route)
{
    const auto index = int32_t(routes_.size());
    routes_.push_back(route);
    kept_[side].push_back(index);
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

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

// The ways one frame's portal walk reached each portal side. A route is a portal passed, the
// area it leads into and the route it continued (-1 from a current area); the portals of its
// parents are the ones whose planes and blocked lists narrow what it may pass next, and the
// ones it may not pass again. So a route whose parents' portals are all among another's
// parents' portals reaches everything the other reaches: it covers it. A side keeps only
// routes that no other covers, and takes at most kRoutesPerSide a frame; past that it takes
// one route that starts there, which covers all (everything any path shows stays shown).
class PortalRoutes {
public:
    struct Route {
        int32_t portal;
        int32_t area;
        int32_t parent;
        int32_t length;       // portals of its parents
        bool dropped = false; // covered before it was passed
        bool passed = false;
        // A bit for each portal of its parents (many portals share a bit): a route whose
        // bits are not all among another's bits cannot have all its portals among the other's.
        uint64_t portalBits = 0;
    };

    static constexpr int32_t kRoutesPerSide = 64;

    // Empties the routes for a block of `portalCount` portals (two sides each).
    void clear(size_t portalCount);
    // Queues the route into a side unless one kept there covers it; drops the kept ones it
    // covers. The new route's index, or -1.
    int32_t offer(size_t side, int32_t portal, int32_t area, int32_t parent);

    // Whether the side keeps a route that starts there, which covers any other.
    bool closed(size_t side) const { return closed_[side] != 0; }
    void markPassed(size_t index) { routes_[index].passed = true; }

    const Route& operator[](size_t index) const { return routes_[index]; }
    size_t size() const { return routes_.size(); }

private:
    int32_t add(size_t side, const Route& route);
    // Marks the portals of a route and its parents; counts the marked ones of another.
    void mark(int32_t route);
    int32_t countMarked(int32_t route) const;

    // A kept route with what the cover test reads first, side by side.
    struct Kept {
        uint64_t portalBits;
        int32_t length;
        int32_t route;
    };

    std::vector<Route> routes_;
    std::vector<std::vector<Kept>> kept_;
    std::vector<int32_t> taken_;
    std::vector<uint8_t> closed_;
    std::vector<uint8_t> coveredByNew_;
    std::vector<uint32_t> marks_;
    uint32_t stamp_ = 0;
};

} // namespace qm

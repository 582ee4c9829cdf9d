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
// one route that starts there, which covers all: everything any path shows stays shown, but
// what is seen from there on, and the seenThrough lists that saves keep, may hold more than
// following every path gives.
class PortalRoutes {
public:
    struct Route {
        int32_t portal;
        int32_t area;
        int32_t parent;
        uint32_t length : 30; // portals of its parents
        uint32_t dropped : 1; // covered before it was passed
        uint32_t passed : 1;
    };

    static constexpr int32_t kRoutesPerSide = 64;

    // Empties the routes for a block of `portalCount` portals (two sides each).
    void clear(size_t portalCount);
    // Queues the route into a side unless one kept there covers it; drops the kept ones it
    // covers. `portalBits` are those of the portals of its parents (0 without a parent). The
    // new route's index, or -1.
    int32_t offer(size_t side, int32_t portal, int32_t area, int32_t parent, uint64_t portalBits);

    // A bit for each portal (many portals share a bit): a route whose portals' bits are not
    // all among another's bits cannot have all its portals among the other's.
    static uint64_t portalBit(int32_t portal)
    {
        return uint64_t(1) << ((uint32_t(portal) * 0x9E3779B1u) >> 26);
    }

    // Whether the side keeps a route that starts there, which covers any other.
    bool closed(size_t side) const { return closed_[side] != 0; }
    void markPassed(size_t index) { routes_[index].passed = 1; }

    const Route& operator[](size_t index) const { return routes_[index]; }
    size_t size() const { return routes_.size(); }

private:
    // Marks the portals of a route and its parents; counts the marked ones of another.
    void mark(int32_t route);
    int32_t countMarked(int32_t route) const;

    // Slot i of a side's kept routes (at most kRoutesPerSide a side, one bit of a mask
    // each): the route and its portal bits, side by side for the cover test. A side takes the
    // next block of slots when it keeps its first route of the frame and gives it back when it
    // closes; the blocks stay allocated for the next frames.
    int32_t add(size_t side, int32_t portal, int32_t area, int32_t parent, uint32_t length, uint64_t portalBits);
    void dropKept(size_t side, uint64_t slots);
    size_t firstKept(size_t side) const { return keptAt_[side] == 0 ? 0 : (keptAt_[side] - 1) * size_t(kRoutesPerSide); }

    std::vector<Route> routes_;
    std::vector<uint64_t> keptBits_;
    std::vector<int32_t> keptRoute_;
    std::vector<uint32_t> keptAt_; // 1 + the side's block, or 0
    uint32_t keptBlocks_ = 0;      // blocks taken this frame
    std::vector<uint32_t> freeBlocks_; // given back by closed sides, as keptAt_ holds them
    std::vector<uint8_t> keptCount_;
    std::vector<int32_t> taken_;
    std::vector<uint8_t> closed_;
    std::vector<uint32_t> marks_;
    uint32_t stamp_ = 0;
};

} // namespace qm

#pragma once

#include "core/math/Vector3.h"
#include "core/math/Pose.h"
#include "scene/PortalCutAnswers.h"
#include "scene/PortalPlanes.h"
#include "scene/PortalRoutes.h"

#include <cstdint>
#include <vector>

namespace qm {

class DataStream;
class ScenePvs;
class VisibilityViewpoint;
struct PvsPortal;

// The visibility of a scene's areas and portals as one camera sees them. Each frame the
// camera finds the areas it stands in, walks out through the open portals it can see,
// narrowing the view at each, and lets every registered object flag its elements.
// The walk follows each way into a portal side that no other way there covers (PortalRoutes),
// so it sees what following every path would, at the cost of the ways that matter. A way
// tries the ways out of its area all at once, as a mask narrowed by each portal it passed;
// each portal's answer for each way out is found once a frame (PortalCutAnswers). The
// seenThrough lists, which need every way tested, are filled from the frame's ways and those
// answers when they are first read (portalRecords, write).
class CameraVisibility {
public:
    struct AreaRecord {
        bool visible = false;
        std::vector<int32_t> list; // kept empty by the walk
    };
    struct PortalRecord {
        bool visible = false;
        std::vector<int32_t> seenThrough; // portals this one was reached through this frame
    };

    CameraVisibility(const VisibilityViewpoint& camera, ScenePvs& pvs) : camera_(camera), pvs_(pvs) {}

    // Record arrays to the scene's counts (existing records kept).
    void resize();
    void resetLists();
    // Areas that contain the camera and the area flags; true when a walk is needed.
    bool updateAreas();
    void walkFromArea(int32_t area);
    // The frame's walk: resetLists, updateAreas and a walk from all current areas at once,
    // which sees what a walk from each in turn sees. True when it walked (not everything
    // visible).
    bool testPortals();
    void applyObjectVisibility();
    // Bytes written or read, or a negative result. A read whose portal or area indices fall
    // outside its own records fails; the scene checks the records against its block.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);
    void clear();
    void release();
    // The records index the scene's current areas and portals.
    bool matchesScene() const { return recordsMatchScene(); }

    bool allVisible() const { return allVisible_; }
    bool sized() const { return sized_; }
    bool areaVisible(int32_t area) const;
    bool portalVisible(int32_t portal) const;
    const std::vector<int32_t>& currentAreas() const { return currentAreas_; }
    const std::vector<AreaRecord>& areaRecords() const { return areaRecords_; }
    const std::vector<PortalRecord>& portalRecords() const
    {
        fillSeenThrough();
        return portalRecords_;
    }
    // The ways into portal sides the frame's walk followed.
    size_t routesWalked() const { return routes_.size(); }

private:
    // A way out of an area: a portal of its list, in range, to an area (`walkable` when it
    // is in range, so that the walk may go on there; the seenThrough lists take the others).
    struct Exit {
        int32_t portal;
        int32_t area;
        uint32_t side;
        bool walkable;
        bool selfBlocked; // the portal's own blocked lists hold it or the area
    };
    // A mask over an area's ways, one bit a way, whose words outside [from, to) are 0.
    struct WayMask {
        uint64_t* words;
        uint32_t from;
        uint32_t to;
    };
    // What the frame's walk found of a portal so far.
    struct PortalTests {
        int8_t inViewAndOpen = -1; // -1 until tested
        int8_t cutByNear = -1;
        bool planesMade = false; // and blocksSome
        bool blocksSome = false; // its blocked lists hold anything
        bool cornersMade = false;
    };

    void startFrame();
    void listExits();
    // Seeds the routes through the first portals out of an area.
    void enterFromArea(int32_t area);
    // Passes every route from `from` on, in the order they were queued.
    void walkRoutes(size_t from);
    void passRoute(int32_t route);
    void fillSeenThrough() const;
    void dropRepeatedSeenThrough() const;
    // Marks the frame's routes as listed: the seenThrough lists are being replaced.
    void dropPendingSeenThrough();
    // Narrows `ways`, a mask over the ways out of the route's area, to those the view of the
    // route and its parents lets through: no plane and no blocked list of the portals they
    // passed stops them. False when none is left; otherwise the portals passed carry
    // chainStamp_ in chainMarks_ and their bits (PortalRoutes::portalBit) are in `portalBits`.
    // `ownLeftNone`, when given, tells whether none was left by the route's own portal.
    bool narrowToLetThrough(int32_t route, const WayMask& ways, uint64_t& portalBits,
                            bool* ownLeftNone = nullptr) const;
    // A mask of `words` words to narrow (ways_).
    uint64_t* scratchWays(uint32_t words) const;
    // Clears the way back through the route's own portal, which it never passes again.
    void leaveOutWayBack(int32_t route, const WayMask& ways) const;
    // Narrows `ways`, a mask over the area's ways, to those that no portal passed could let
    // through yet: those not behind the near plane and not blocked by their own portal.
    void keepOpenAhead(int32_t area, const WayMask& ways) const;
    // The bits of `ask` whose ways (ways[bit]) portal `passed` cuts off or blocks.
    uint64_t cutsOff(int32_t passed, const Exit* ways, uint64_t ask) const;
    bool inViewAndOpen(int32_t portal)
    {
        const int8_t known = tests_[size_t(portal)].inViewAndOpen;
        return known >= 0 ? known != 0 : testInViewAndOpen(portal);
    }
    bool testInViewAndOpen(int32_t portal);
    bool cutByNearPlane(int32_t portal) const;
    size_t sideOf(int32_t portal, int32_t area) const;
    const PortalPlanes& planesOf(int32_t portal) const;
    const BoxCorners& cornersOf(int32_t portal) const;
    bool recordsMatchScene() const;
    uint32_t wordsOf(int32_t area) const { return wordStart_[size_t(area) + 1] - wordStart_[size_t(area)]; }

    const VisibilityViewpoint& camera_;
    ScenePvs& pvs_;
    bool allVisible_ = false;
    bool sized_ = false;
    std::vector<AreaRecord> areaRecords_;
    // Its seenThrough lists are filled on reading (the fill and the caches it uses are
    // mutable).
    mutable std::vector<PortalRecord> portalRecords_;
    std::vector<int32_t> currentAreas_;
    // The frame's walk: each area's ways out (those of area k from exitStart_[k] on, one bit
    // each in the masks from wordStart_[k] on: live_, the ways still worth trying, and
    // openAhead_, known for the ways of openAsked_), its routes, each portal's tests and planes
    // from the eye, the answers of which portal cuts off which way, and how far the seenThrough
    // lists are filled from the routes (the ways each portal side listed in listedAt_ and
    // listed_).
    std::vector<Exit> exits_;
    std::vector<uint32_t> exitStart_;
    std::vector<uint32_t> wordStart_;
    std::vector<int32_t> wayBack_; // per portal side: the way in its area's list back through it, or -1
    // Per portal side: a route through it had no way left past its own portal, so none will.
    std::vector<uint8_t> deadEnds_;
    std::vector<uint64_t> live_;
    std::vector<uint32_t> liveFrom_; // per area: its live words lie in [liveFrom_, liveTo_)
    std::vector<uint32_t> liveTo_;
    mutable std::vector<uint64_t> openAhead_;
    mutable std::vector<uint64_t> openAsked_;
    mutable std::vector<uint64_t> ways_; // scratch mask of one area's ways
    mutable std::vector<uint32_t> chainMarks_;
    mutable uint32_t chainStamp_ = 0;
    PortalRoutes routes_;
    mutable std::vector<PortalTests> tests_;
    mutable std::vector<PortalPlanes> planes_;
    mutable std::vector<BoxCorners> corners_;
    mutable PortalCutAnswers cuts_;
    mutable std::vector<uint32_t> listedAt_; // per portal side: 1 + offset in listed_, or 0
    mutable std::vector<uint64_t> listed_;
    Pose pose_;
    ClipPlane near_;
    mutable bool seenThroughPending_ = false;
    mutable size_t seenThroughFilled_ = 0;
    mutable std::vector<uint8_t> inList_; // portals already in the seenThrough list being tidied
};

} // namespace qm

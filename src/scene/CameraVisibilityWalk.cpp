/*
 * Walks from the camera's areas through portals that are open and in view, and flags the portals
 * and areas it reaches as visible. startFrame drops the state cached for the last viewpoint and
 * lays out each area's ways out as bit masks; enterFromArea then queues the first routes, and
 * walkRoutes passes them while passRoute appends more to the same queue. A way stays in when no
 * portal on the route back to the start cuts it off. These answers are cached, so they hold for
 * one pose and one portal layout. The seenThrough lists are filled afterwards from the passed
 * routes.
 */
#include "scene/CameraVisibility.h"

#include "core/volume/Intersection.h"
#include "scene/VisibilityViewpoint.h"
#include "scene/pvs/ScenePvs.h"

#include <algorithm>

namespace qm {

namespace {

bool contains(const std::vector<int32_t>& list, int32_t value)
{
    for (int32_t v : list)
        if (v == value)
            return true;
    return false;
}

bool inRange(int32_t index, size_t count)
{
    return index >= 0 && size_t(index) < count;
}

// The area across the portal from `from`: side 0's, or side 1's when side 0 is `from`.
int32_t otherSide(const PvsPortal& portal, int32_t from)
{
    return portal.sides[0].area == from ? portal.sides[1].area : portal.sides[0].area;
}

// Whether the portal's blocked lists hold the portal ahead or the area it leads into.
bool blocks(const PvsPortal& portal, int32_t ahead, int32_t area)
{
    return contains(portal.blockedPortals, ahead) || contains(portal.blockedAreas, area);
}

// Calls `visit` with the index of each set bit of mask words [from, to), in rising order.
template <class Visit>
void forEachBit(const uint64_t* mask, uint32_t from, uint32_t to, Visit&& visit)
{
    // Each word is copied before its bits are visited, so the visitor may clear bits in the mask
    // itself, as passRoute does with live. Word 1 holding binary 101 gives 64 and 66.
    for (uint32_t w = from; w < to; ++w)
        for (uint64_t bits = mask[w]; bits != 0; bits &= bits - 1)
            visit(w * 64 + uint32_t(__builtin_ctzll(bits)));
}

bool samePose(const Pose& a, const Pose& b)
{
    return a.translation == b.translation && a.rotation.row[0] == b.rotation.row[0] &&
           a.rotation.row[1] == b.rotation.row[1] && a.rotation.row[2] == b.rotation.row[2];
}

} // namespace

void CameraVisibility::startFrame()
{
    // What the last walk passed is listed before its routes go.
    fillSeenThrough();
    const size_t count = pvs_.portals.size();
    routes_.clear(count);
    tests_.assign(count, {});
    // Planes and corners may keep old contents here: the planesMade and cornersMade flags in
    // tests_, reset just above, decide whether an entry counts.
    planes_.resize(count);
    corners_.resize(count);
    cuts_.newFrame();
    pose_ = camera_.viewpointPose();
    near_ = PortalPlanes::nearPlane(pose_);
    seenThroughPending_ = false;
    seenThroughFilled_ = 0;
    listExits();
}

// Lays the areas' ways out end to end: the ways of area b run from exitStart_[b] up to
// exitStart_[b + 1], and way i has bit i % 64 of word i / 64 counted from wordStart_[b]. With 70
// ways an area takes two words, and way 69 is bit 5 of the second.
void CameraVisibility::listExits()
{
    exits_.clear();
    exitStart_.clear();
    wordStart_.clear();
    live_.clear();
    wayBack_.assign(pvs_.portals.size() * 2, -1);
    deadEnds_.assign(pvs_.portals.size() * 2, 0);
    for (size_t b = 0; b < pvs_.areas.size(); ++b) {
        exitStart_.push_back(uint32_t(exits_.size()));
        wordStart_.push_back(uint32_t(live_.size()));
        for (int32_t q : pvs_.areas[b]->portals) {
            if (!inRange(q, pvs_.portals.size()))
                continue;
            const PvsPortal& portal = *pvs_.portals[size_t(q)];
            const int32_t c = otherSide(portal, int32_t(b));
            if (c < 0)
                continue;
            const bool walkable = inRange(c, pvs_.areas.size());
            const uint32_t i = uint32_t(exits_.size()) - exitStart_.back();
            if (i % 64 == 0)
                live_.push_back(0);
            // A way into an area index past the end gets no live bit, so passRoute does not follow
            // it, but it stays in exits_ and fillSeenThrough can still list its portal.
            if (walkable)
                live_.back() |= uint64_t(1) << (i % 64);
            // The way back of a route into b through q (a stray entry is no way back).
            const size_t in = sideOf(q, int32_t(b));
            // in % 2 is the index into sides again. When the area lists the portal twice, the
            // first entry stays the way back.
            if (portal.sides[in % 2].area == int32_t(b) && wayBack_[in] < 0)
                wayBack_[in] = int32_t(i);
            exits_.push_back({q, c, walkable ? uint32_t(sideOf(q, c)) : 0, walkable, blocks(portal, q, c)});
        }
    }
    exitStart_.push_back(uint32_t(exits_.size()));
    wordStart_.push_back(uint32_t(live_.size()));
    openAhead_.assign(live_.size(), 0);
    openAsked_.assign(live_.size(), 0);
    liveFrom_.assign(pvs_.areas.size(), 0);
    liveTo_.resize(pvs_.areas.size());
    for (size_t b = 0; b < pvs_.areas.size(); ++b)
        liveTo_[b] = wordsOf(int32_t(b));
    listedAt_.assign(pvs_.portals.size() * 2, 0);
    listed_.clear();
    // With the same portal count the marks and the stamp carry on across frames; older marks are
    // harmless because narrowToLetThrough raises the stamp before it marks.
    if (chainMarks_.size() != pvs_.portals.size()) {
        chainMarks_.assign(pvs_.portals.size(), 0);
        chainStamp_ = 0;
    }
}

bool CameraVisibility::testPortals()
{
    resetLists();
    if (!updateAreas())
        return false;
    const size_t from = routes_.size();
    for (int32_t area : currentAreas_)
        enterFromArea(area);
    walkRoutes(from);
    return true;
}

void CameraVisibility::walkFromArea(int32_t area)
{
    const size_t from = routes_.size();
    enterFromArea(area);
    walkRoutes(from);
}

void CameraVisibility::enterFromArea(int32_t area)
{
    if (!inRange(area, pvs_.areas.size()) || !recordsMatchScene())
        return;
    // The exits, masks and cached tests are indexed by portal and area and hold for pose_ alone,
    // so a change of size or viewpoint starts them afresh before they are read.
    if (tests_.size() != pvs_.portals.size() || exitStart_.size() != pvs_.areas.size() + 1 ||
        !samePose(camera_.viewpointPose(), pose_))
        startFrame();
    for (int32_t p : pvs_.areas[size_t(area)]->portals) {
        if (!inRange(p, pvs_.portals.size()))
            continue;
        const int32_t b = otherSide(*pvs_.portals[size_t(p)], area);
        // A portal to nowhere ends the walk from this area.
        if (b < 0)
            break;
        if (inRange(b, pvs_.areas.size()) && inViewAndOpen(p))
            routes_.offer(sideOf(p, b), p, b, -1, 0);
    }
}

void CameraVisibility::walkRoutes(size_t from)
{
    // The size is read again each turn because passRoute appends routes, which makes the walk
    // breadth first. The dropped flag is read at the route's turn, so one dropped while waiting is
    // skipped.
    for (size_t i = from; i < routes_.size(); ++i)
        if (!routes_[i].dropped)
            passRoute(int32_t(i));
    seenThroughPending_ = seenThroughPending_ || routes_.size() > from;
}

// Flags the route's portal and area and queues the ways on from there that reach something
// new: a side that keeps a route starting there takes no other.
void CameraVisibility::passRoute(int32_t route)
{
    routes_.markPassed(size_t(route));
    const int32_t p = routes_[size_t(route)].portal;
    const int32_t b = routes_[size_t(route)].area;
    portalRecords_[size_t(p)].visible = true;
    areaRecords_[size_t(b)].visible = true;
    const size_t side = sideOf(p, b);
    // The portal and area are flagged before this return: a dead end spares the search for ways
    // on, not the visibility.
    if (deadEnds_[side])
        return;
    const Exit* exits = exits_.data() + exitStart_[size_t(b)];
    uint64_t* live = live_.data() + wordStart_[size_t(b)];
    uint32_t& from = liveFrom_[size_t(b)];
    uint32_t& to = liveTo_[size_t(b)];
    // Ways out of view, shut or into a closed side stay so for the frame: they leave the mask.
    forEachBit(live, from, to, [&](uint32_t i) {
        if (routes_.closed(exits[i].side) || !inViewAndOpen(exits[i].portal))
            live[i / 64] &= ~(uint64_t(1) << (i % 64));
    });
    // Trims empty words at both ends for later routes into the area: words 0, 0, 5, 0 leave from
    // at 2 and to at 3.
    while (from < to && live[from] == 0)
        ++from;
    while (to > from && live[to - 1] == 0)
        --to;
    const WayMask ways{scratchWays(wordsOf(b)), from, to};
    // The copy lets this route narrow its ways without touching live, which the area's other
    // routes share. Words outside the range may hold bits of an earlier route.
    for (uint32_t w = from; w < to; ++w)
        ways.words[w] = live[w];
    // Both steps depend on the side and the frame, not on how the route got here. That is why
    // nothing left at the route's own portal can close the side for the whole frame below.
    leaveOutWayBack(route, ways);
    keepOpenAhead(b, ways);
    uint64_t portalBits = 0;
    bool ownLeftNone = false;
    if (!narrowToLetThrough(route, ways, portalBits, &ownLeftNone)) {
        // The ways still worth trying only narrow, so no later route through the side gets
        // past its own portal either.
        if (ownLeftNone)
            deadEnds_[side] = 1;
        return;
    }
    // The portals passed, this one too, are not passed again.
    forEachBit(ways.words, from, to, [&](uint32_t i) {
        if (chainMarks_[size_t(exits[i].portal)] != chainStamp_)
            routes_.offer(exits[i].side, exits[i].portal, exits[i].area, route, portalBits);
    });
}

// Each passed route lists its portal in the seenThrough list of every portal it lets through;
// a portal side lists each way once.
void CameraVisibility::fillSeenThrough() const
{
    if (!seenThroughPending_)
        return;
    seenThroughPending_ = false;
    // Routes of a block the scene no longer holds list nothing.
    if (tests_.size() != pvs_.portals.size() || !recordsMatchScene() || exitStart_.size() != pvs_.areas.size() + 1)
        return;
    for (size_t i = seenThroughFilled_; i < routes_.size(); ++i) {
        if (!routes_[i].passed)
            continue;
        const int32_t p = routes_[i].portal;
        const int32_t b = routes_[i].area;
        const uint32_t words = wordsOf(b);
        const Exit* exits = exits_.data() + exitStart_[size_t(b)];
        const uint32_t count = exitStart_[size_t(b) + 1] - exitStart_[size_t(b)];
        // Offset plus one of the side's block in listed_, so 0 means none yet. An offset stays
        // good when the resize moves the storage.
        uint32_t& at = listedAt_[sideOf(p, b)];
        if (at == 0) {
            at = uint32_t(listed_.size()) + 1;
            listed_.resize(listed_.size() + words, 0);
        }
        // Every way of the list but those the side listed already.
        const WayMask ways{scratchWays(words), 0, words};
        for (uint32_t w = 0; w < words; ++w) {
            // The last word may be partly used: 70 ways leave 6 for word 1, giving the mask 63. A
            // full word is handled apart because shifting by 64 is undefined.
            const uint32_t left = count - w * 64;
            const uint64_t all = left >= 64 ? ~uint64_t(0) : (uint64_t(1) << left) - 1;
            ways.words[w] = all & ~listed_[at - 1 + w];
        }
        leaveOutWayBack(int32_t(i), ways);
        keepOpenAhead(b, ways);
        uint64_t portalBits = 0;
        if (!narrowToLetThrough(int32_t(i), ways, portalBits))
            continue;
        forEachBit(ways.words, 0, words, [&](uint32_t j) {
            // If the area lists p twice, leaveOutWayBack clears just the first entry, so p is kept
            // out of its own list here.
            if (exits[j].portal != p)
                portalRecords_[size_t(exits[j].portal)].seenThrough.push_back(p);
        });
        for (uint32_t w = 0; w < words; ++w)
            listed_[at - 1 + w] |= ways.words[w];
    }
    seenThroughFilled_ = routes_.size();
    dropRepeatedSeenThrough();
}

// Each seenThrough list keeps the first of each portal.
void CameraVisibility::dropRepeatedSeenThrough() const
{
    inList_.resize(portalRecords_.size());
    for (PortalRecord& record : portalRecords_) {
        std::vector<int32_t>& seen = record.seenThrough;
        size_t kept = 0;
        // Compacts in place: 3, 5, 3, 7 becomes 3, 5, 7. The marks set here are cleared through
        // the kept entries, leaving inList_ all zero for the next record.
        for (int32_t p : seen)
            if (!inList_[size_t(p)]) {
                inList_[size_t(p)] = 1;
                seen[kept++] = p;
            }
        seen.resize(kept);
        for (int32_t p : seen)
            inList_[size_t(p)] = 0;
    }
}

// There is one buffer, not cleared: a further call may move or overwrite the mask handed out
// before.
uint64_t* CameraVisibility::scratchWays(uint32_t words) const
{
    ways_.resize(words);
    return ways_.data();
}

void CameraVisibility::leaveOutWayBack(int32_t route, const WayMask& ways) const
{
    const int32_t back = wayBack_[sideOf(routes_[size_t(route)].portal, routes_[size_t(route)].area)];
    if (back >= 0)
        ways.words[back / 64] &= ~(uint64_t(1) << (back % 64));
}

// Follows the route from its own portal back to the first through the parents, removing at each
// portal the ways it cuts off, and stops as soon as none is left. Marks and portalBits therefore
// cover the whole route only when it returns true.
bool CameraVisibility::narrowToLetThrough(int32_t route, const WayMask& mask, uint64_t& portalBits,
                                          bool* ownLeftNone) const
{
    const int32_t own = route;
    uint64_t* ways = mask.words;
    const int32_t b = routes_[size_t(route)].area;
    const Exit* exits = exits_.data() + exitStart_[size_t(b)];
    // When the stamp wraps to 0 the marks are wiped, or old ones could match a reused stamp.
    if (++chainStamp_ == 0) {
        std::fill(chainMarks_.begin(), chainMarks_.end(), 0);
        chainStamp_ = 1;
    }
    for (; route >= 0; route = routes_[size_t(route)].parent) {
        const int32_t passed = routes_[size_t(route)].portal;
        chainMarks_[size_t(passed)] = chainStamp_;
        portalBits |= PortalRoutes::portalBit(passed);
        uint64_t left = 0;
        for (uint32_t w = mask.from; w < mask.to; ++w) {
            if (ways[w] == 0)
                continue;
            PortalCutAnswers::Answers& answers = cuts_.at(passed, wordStart_[size_t(b)] + w);
            // Only ways this portal was not asked about before are tested. With ways 1110 and
            // asked 0110 in binary, just 1000 is tested; if cut then holds 0010, ways 1100 remain.
            if (const uint64_t ask = ways[w] & ~answers.asked; ask != 0)
                answers.cut |= cutsOff(passed, exits + w * 64, ask);
            answers.asked |= ways[w];
            ways[w] &= ~answers.cut;
            left |= ways[w];
        }
        if (left == 0) {
            // True only in the first turn, so a failure at a portal further back does not condemn
            // the side.
            if (ownLeftNone != nullptr)
                *ownLeftNone = route == own;
            return false;
        }
    }
    return true;
}

// Tests each way at most once a frame and area: asked remembers that it was tested and open that
// it passed, so later routes into the area need just the mask.
void CameraVisibility::keepOpenAhead(int32_t area, const WayMask& mask) const
{
    uint64_t* ways = mask.words;
    const Exit* exits = exits_.data() + exitStart_[size_t(area)];
    uint64_t* open = openAhead_.data() + wordStart_[size_t(area)];
    uint64_t* asked = openAsked_.data() + wordStart_[size_t(area)];
    for (uint32_t w = mask.from; w < mask.to; ++w) {
        for (uint64_t ask = ways[w] & ~asked[w]; ask != 0; ask &= ask - 1) {
            const uint32_t bit = uint32_t(__builtin_ctzll(ask));
            const Exit& way = exits[w * 64 + bit];
            if (!way.selfBlocked && !cutByNearPlane(way.portal))
                open[w] |= uint64_t(1) << bit;
        }
        asked[w] |= ways[w];
        ways[w] &= open[w];
    }
}

uint64_t CameraVisibility::cutsOff(int32_t passed, const Exit* ways, uint64_t ask) const
{
    const PortalPlanes& planes = planesOf(passed);
    // blocksSome is filled in by planesOf, so it must be read after the call above.
    const PvsPortal* blocking = tests_[size_t(passed)].blocksSome ? pvs_.portals[size_t(passed)].get() : nullptr;
    uint64_t cut = 0;
    // Spreading the planes over lanes pays for itself over more than a couple of ways.
    if (__builtin_popcountll(ask) <= 2) {
        for (; ask != 0; ask &= ask - 1) {
            const uint32_t bit = uint32_t(__builtin_ctzll(ask));
            const Exit& way = ways[bit];
            if ((blocking != nullptr && blocks(*blocking, way.portal, way.area)) ||
                planes.cutOff(pvs_.portals[size_t(way.portal)]->box))
                cut |= uint64_t(1) << bit;
        }
        return cut;
    }
    const PlaneLanes lanes(planes);
    for (; ask != 0; ask &= ask - 1) {
        const uint32_t bit = uint32_t(__builtin_ctzll(ask));
        const Exit& way = ways[bit];
        if ((blocking != nullptr && blocks(*blocking, way.portal, way.area)) || lanes.cutOff(cornersOf(way.portal)))
            cut |= uint64_t(1) << bit;
    }
    return cut;
}

bool CameraVisibility::testInViewAndOpen(int32_t portal)
{
    int8_t& known = tests_[size_t(portal)].inViewAndOpen;
    // The open state is asked only for portals in the frustum; the answer is kept in tests_ until
    // startFrame resets it.
    known = camera_.viewFrustum().intersects(pvs_.portals[size_t(portal)]->box) && pvs_.isPortalOpen(portal);
    return known != 0;
}

bool CameraVisibility::cutByNearPlane(int32_t portal) const
{
    int8_t& known = tests_[size_t(portal)].cutByNear;
    if (known < 0)
        known = PortalPlanes::cutsOff(near_, pvs_.portals[size_t(portal)]->box);
    return known != 0;
}

// Portal 7 gives 14 when side 0 is the area and 15 otherwise, even if the area is on neither side;
// listExits therefore checks the side itself.
size_t CameraVisibility::sideOf(int32_t portal, int32_t area) const
{
    return size_t(portal) * 2 + (pvs_.portals[size_t(portal)]->sides[0].area == area ? 0 : 1);
}

const PortalPlanes& CameraVisibility::planesOf(int32_t portal) const
{
    PortalTests& tests = tests_[size_t(portal)];
    // Made on first use in a frame from the pose startFrame stored, so portals no route asks about
    // cost nothing.
    if (!tests.planesMade) {
        const PvsPortal& made = *pvs_.portals[size_t(portal)];
        planes_[size_t(portal)] = PortalPlanes(made, pose_.translation);
        tests.blocksSome = !made.blockedPortals.empty() || !made.blockedAreas.empty();
        tests.planesMade = true;
    }
    return planes_[size_t(portal)];
}

const BoxCorners& CameraVisibility::cornersOf(int32_t portal) const
{
    PortalTests& tests = tests_[size_t(portal)];
    if (!tests.cornersMade) {
        corners_[size_t(portal)] = BoxCorners(pvs_.portals[size_t(portal)]->box.box());
        tests.cornersMade = true;
    }
    return corners_[size_t(portal)];
}

} // namespace qm

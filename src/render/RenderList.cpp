/*
 * Draws the registered entries in sweeps over the active list, one sweep per level. Each context
 * answers a sweep with the next level it wants, and the lowest level asked for above the current
 * one becomes the next sweep. An answer of 0 unlinks the entry from the active list, so drawing
 * uses the list up. It must therefore be refilled before a new frame: refreshActiveFlags first,
 * then collectActive, or collectAll, which does both steps itself.
 */
#include "render/RenderList.h"

#include "render/ObjectContext.h"
#include "render/RenderListScene.h"

namespace qm {

namespace {

// A level asked for above the current one and not beyond the next one lowers the next one.
void offerLevel(int32_t answer, int32_t level, int32_t& next)
{
    // At level 0, answers of 30 and then 10 leave next at 10. Negative answers, or ones at or
    // below the current level, ask for nothing.
    if (answer > level && answer <= next)
        next = answer;
}

} // namespace

// The entry must not be registered already, since insertInto does not unlink it from its old
// place.
bool RenderList::add(RenderListEntry& entry)
{
    entry.registered_.insertInto(registered_);
    return true;
}

// Leaves the active list empty with fresh flags; a collect call has to follow before anything is
// drawn.
void RenderList::refreshActiveFlags()
{
    // A context may leave the list while it answers (its last object pops itself).
    for (RenderListNode* n = registered_.first; n;) {
        RenderListNode* const next = n->next;
        RenderListEntry& e = *n->entry;
        e.activeNode_.unlink();
        e.active_ = e.context_ && e.context_->isActive();
        n = next;
    }
    active_ = RenderListEnds{};
}

// Active nodes must be unlinked beforehand. Inserting behind the first node twice restores the
// order: A, B, C are registered as A, C, B and collected as A, B, C.
void RenderList::collectActive()
{
    for (RenderListNode* n = registered_.first; n; n = n->next)
        if (n->entry->active_)
            n->entry->activeNode_.insertInto(active_);
}

// Ignores the refreshed flags, so inactive entries and those without a context are linked too.
void RenderList::collectAll()
{
    refreshActiveFlags();
    for (RenderListNode* n = registered_.first; n; n = n->next)
        n->entry->activeNode_.insertInto(active_);
}

// A negative answer keeps the entry linked for later sweeps without asking for one. The loop ends
// because next is always above level or still kNoLevel.
void RenderList::levelLoop(bool fromLast, const Visit& visit)
{
    int32_t level = 0;
    int32_t next = kNoLevel;
    for (;;) {
        for (RenderListNode* n = fromLast ? active_.last : active_.first; n;) {
            // Read before the visit result is applied, as unlink clears the node's neighbours.
            RenderListNode* following = fromLast ? n->prev : n->next;
            RenderListEntry& entry = *n->entry;
            const int32_t answer = visit(entry, level);
            if (answer == 0)
                entry.activeNode_.unlink();
            else
                offerLevel(answer, level, next);
            n = following;
        }
        if (next >= kNoLevel)
            return;
        level = next;
        next = kNoLevel;
    }
}

// Pass 2 walks from the first end, pass 1 from the last. The scene's rain and shadow steps share
// level and next with the entries, so they can call for sweeps of their own.
void RenderList::renderPass(RenderListScene* scene, int32_t pass, int32_t mode)
{
    if (pass != 1 && pass != 2)
        return;
    bool scenePart = true;
    bool shadowHook = true;
    int32_t level = 0;
    int32_t next = kNoLevel;
    // The rain pass runs before an entry, the shadow hook after it; each until it is done.
    auto rain = [&] {
        if (!scenePart)
            return;
        // A positive answer keeps the rain pass running before each further entry, even within the
        // same level; 0 or less ends it for this call.
        const int32_t t = mode == 0 && scene && scene->hasRainMap() ? scene->renderRainPass(level, pass) : 0;
        if (t <= 0)
            scenePart = false;
        offerLevel(t, level, next);
    };
    auto shadows = [&] {
        if (!shadowHook)
            return;
        if (pass != 1) {
            shadowHook = false;
        } else if (level == kShadowLevel) {
            if (scene)
                scene->renderShadowsForCurrentLight();
            shadowHook = false;
        } else if (level < kShadowLevel && next >= kShadowLevel) {
            // Forces a stop at the shadow level: at level 40 with 150 or nothing wanted, next
            // becomes 100. Pass 1 thus reaches the hook even if no entry asks for that level.
            next = kShadowLevel;
        }
    };
    for (;;) {
        RenderListNode* n = pass == 1 ? active_.last : active_.first;
        // The scene's parts run once per level even when no entry is left to visit.
        if (!n) {
            rain();
            shadows();
        }
        while (n) {
            RenderListNode* following = pass == 1 ? n->prev : n->next;
            RenderListEntry& entry = *n->entry;
            rain();
            const int32_t r = entry.context() ? entry.context()->render(pass, level, mode) : 0;
            if (r == 0)
                entry.activeNode_.unlink();
            else
                offerLevel(r, level, next);
            shadows();
            n = following;
        }
        if (next >= kNoLevel)
            return;
        level = next;
        next = kNoLevel;
    }
}

void RenderList::unbindShaders()
{
    if (unbindShaders_)
        unbindShaders_();
}

void RenderList::renderScene(RenderListScene* scene)
{
    const int32_t d = details();
    if (d == 0)
        unbindShaders();
    // Both passes consume the same active list: an entry that answers 0 here is gone before pass
    // 1, so one still needed there must answer nonzero.
    renderPass(scene, 2, 0);
    if (scene)
        scene->renderSky(d == 0);
    renderPass(scene, 1, 0);
}

void RenderList::renderWithoutScene()
{
    if (details() == 0)
        unbindShaders();
    auto visit = [](RenderListEntry& entry, int32_t level) -> int32_t {
        ObjectContext* c = entry.context();
        if (!c)
            return -1;
        // The answer of this mode 2 call is dropped; only the two mode 0 calls below decide the
        // level.
        c->render(2, level, 2);
        const int32_t e = c->render(2, level, 0);
        if (e == 0)
            return 0;
        const int32_t d = c->render(1, level, 0);
        // With pass 1 finished, the entry leaves only if pass 2 wants no further level either.
        if (d == 0 && e < 0)
            return 0;
        // The smaller wanted level above the current one counts first.
        if (d > level && (e <= level || d < e))
            return d;
        return e;
    };
    levelLoop(true, visit);
}

void RenderList::renderDepthPass(RenderListScene* scene)
{
    // With no details callback set the level counts as 2, so the pass runs.
    if (details() <= 0)
        return;
    refreshActiveFlags();
    collectActive();
    renderPass(scene, 2, 1);
}

void RenderList::renderRainMapPass(int32_t pass, float originX, float originZ, int32_t value)
{
    if (pass != 1 && pass != 2)
        return;
    // An entry without a context answers 0 and so drops out of the active list.
    levelLoop(pass == 1, [&](RenderListEntry& entry, int32_t level) {
        return entry.context() ? entry.context()->renderRainMap(pass, level, originX, originZ, value) : 0;
    });
}

} // namespace qm

/*
 * Keeps the overlay's named items in an array and drives them through the frame. Each frame,
 * update picks the item under the cursor, sends the hover events and steps the items;
 * onMouseButton then works with the hover that update left behind, and render draws in passes by
 * level. Handlers run inside these loops and may create or delete items, so a Walk counts the
 * nesting, deleted slots stay empty in the array and the outermost Walk closes the gaps. Deleted
 * items pass through doomed_ or go straight to the script release queue.
 */
#include "ui/StillFrameData.h"

#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "model/KzMeshStream.h"
#include "script/ScriptHost.h"
#include "script/ScriptObjectPush.h"
#include "script/ScriptReleaseQueue.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qm {

namespace {

// Lower-cased and cut; false (after the message) for a missing or empty name.
bool validName(const char* name, std::string& out)
{
    // The tests run in this order because the second reads the first character, which a null
    // pointer does not have.
    if (!name)
        return Log::scriptError("stillframe: SF name is %s", "NULL PTR");
    if (!*name)
        return Log::scriptError("stillframe: SF name is %s", "EMPTY STRING");
    out.assign(name, std::min<size_t>(std::strlen(name), StillFrameDataItem::kNameLimit));
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return true;
}

constexpr int32_t kLeftButton = 6;
constexpr int32_t kRightButton = 7;

} // namespace

// Counts the walks in progress; destroying what handlers deleted waits for the outermost.
struct StillFrameData::Walk {
    explicit Walk(StillFrameData& data) : data_(data) { ++data_.walking_; }
    ~Walk()
    {
        // Walks nest: update counts 1, a sendEvent inside it 2, and its return brings back 1, so
        // the array is compacted only when update itself leaves and no loop above still holds an
        // index.
        if (--data_.walking_ == 0)
            data_.finishWalk();
    }
    StillFrameData& data_;
};

StillFrameData::StillFrameData(RenderCore* core)
{
    if (core)
        renderer_ = std::make_unique<StillFrameRenderer>(*core);
}

StillFrameData::~StillFrameData()
{
    // clear refuses to work while a walk is counted, so the count is dropped first to have the
    // items handed over in any case.
    walking_ = 0;
    clear();
}

StillFrameDataItem* StillFrameData::find(const std::string& name) const
{
    // Slots emptied during a walk are null until it ends, hence the test before the name is read.
    for (const auto& item : items_)
        if (item && item->name() == name)
            return item.get();
    return nullptr;
}

int32_t StillFrameData::indexOf(const StillFrameDataItem* item) const
{
    // Compares addresses without touching the item. A null argument would match an emptied slot,
    // so callers rule out null beforehand.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return int32_t(i);
    return -1;
}

StillFrameDataItem* StillFrameData::create(const char* name)
{
    std::string key;
    if (!validName(name, key))
        return nullptr;
    // The comparison uses the lowered and cut key: "Logo" and "LOGO" collide, and so do two names
    // that differ only after the cut.
    if (find(key)) {
        if (scripts_)
            scripts_->traceCall();
        Log::scriptError(" stillframe:create(%s)  -> This name already used", key.c_str());
        return nullptr;
    }
    // A handler may get here during a walk. The array can move its pointers as it grows, but the
    // items themselves stay at their addresses, and loops that read the size anew reach the new
    // item in the same pass.
    items_.push_back(std::make_unique<StillFrameDataItem>(*this, key));
    return items_.back().get();
}

StillFrameDataItem* StillFrameData::get(const char* name)
{
    std::string key;
    if (!validName(name, key))
        return nullptr;
    StillFrameDataItem* item = find(key);
    if (!item) {
        if (scripts_)
            scripts_->traceCall();
        Log::scriptError(" stillframe:get(%s) -> Can't find stillframe", key.c_str());
    }
    return item;
}

void StillFrameData::remove(StillFrameDataItem* item)
{
    if (!item) {
        if (scripts_)
            scripts_->traceCall();
        Log::scriptError("stillframe:del(obj_image)  -> argument must be not NULL");
        return;
    }
    // An item already deleted in the current walk has moved to doomed_, so a second delete ends
    // here as not found.
    const int32_t index = indexOf(item);
    if (index < 0) {
        Log::scriptError("[%s]:stillframe:del(obj_image)  -> Object not found", item->name().c_str());
        return;
    }
    // sendEvent sets inEvent on the item that receives the event, so a handler can delete other
    // items but not its own. For a label that passes its event on, that is the button and not the
    // label.
    if (item->inEvent) {
        if (scripts_)
            scripts_->traceCall();
        Log::scriptError("**DELETING IGNORED** Image [%s] cannot delete self inside event handler. Delete method "
                         "must be in 'release' method.",
                         item->name().c_str());
        return;
    }
    destroy(size_t(index));
}

void StillFrameData::deleteByName(const char* name)
{
    std::string key;
    if (!validName(name, key))
        return;
    StillFrameDataItem* item = find(key);
    if (!item) {
        if (scripts_)
            scripts_->traceCall();
        Log::scriptError("stillframe:del(%s)  -> Object with requested name not found", key.c_str());
        return;
    }
    if (item->inEvent) {
        if (scripts_)
            scripts_->traceCall();
        Log::scriptError("**DELETING IGNORED** Image cannot delete self [%s] inside event handler. Delete method "
                         "must be in 'release' method.",
                         key.c_str());
        return;
    }
    destroy(size_t(indexOf(item)));
}

// Followers lose their parent; scripts lose the item at once. During a walk the slot is
// emptied and the item kept until the walk ends, so no index moves under the walker.
void StillFrameData::unlink(StillFrameDataItem* item)
{
    // Followers are found by comparing the parent they resolve to, so this runs while the item's
    // own script handle still stands.
    for (const auto& other : items_)
        if (other)
            other->forgetParent(item);
    item->releaseScriptHandles();
}

void StillFrameData::destroy(size_t index)
{
    std::unique_ptr<StillFrameDataItem>& slot = items_[index];
    unlink(slot.get());
    // Under a walk the null slot stays in place and finishWalk removes it; moving the last item
    // here now could make the walker skip it.
    if (walking_ > 0) {
        doomed_.push_back(std::move(slot));
        return;
    }
    ScriptReleaseQueue::release(std::move(slot));
    // The last item fills the gap, so array order is not creation order after a delete: removing B
    // from A, B, C, D leaves A, D, C.
    slot = std::move(items_.back());
    items_.pop_back();
}

void StillFrameData::finishWalk()
{
    releaseDoomed();
    // The index stays put after a fill because the item moved in may itself be null. With A, null,
    // C, null, slot 1 first takes the null at the end, then C, and the result is A, C.
    for (size_t i = 0; i < items_.size();) {
        if (items_[i]) {
            ++i;
            continue;
        }
        items_[i] = std::move(items_.back());
        items_.pop_back();
    }
}

int32_t StillFrameData::count() const
{
    return int32_t(std::count_if(items_.begin(), items_.end(), [](const auto& item) { return item != nullptr; }));
}

bool StillFrameData::clear()
{
    // Emptying the array would pull it away from the loops that index it.
    if (walking_ > 0)
        return Log::error("stillframe: can't clear the overlay while its items are updated");
    for (auto& item : items_)
        if (item) {
            item->releaseScriptHandles();
            ScriptReleaseQueue::release(std::move(item));
        }
    items_.clear();
    // Outside a walk doomed_ is normally empty already; this matters when the destructor has reset
    // the count.
    releaseDoomed();
    return true;
}

// A handler that deleted an item may still be on the stack: the frame's safe point frees it.
void StillFrameData::releaseDoomed()
{
    for (auto& item : doomed_)
        ScriptReleaseQueue::release(std::move(item));
    doomed_.clear();
}

bool StillFrameData::mouseInputCounts() const
{
    const int32_t kind = host_->inputKind();
    return kind == 2 || kind == 3;
}

void StillFrameData::update(const FrameTimeStep& frame)
{
    const Walk walk(*this);
    StillFrameDataItem* found = nullptr;
    // When mouse input does not count, found stays null, so an item hovered until now is left and
    // gets its mouse-out below.
    if (mouseInputCounts()) {
        const int32_t cx = int32_t(host_->cursorX()), cy = int32_t(host_->cursorY());
        // Starting at -1 keeps items with a negative order out of the search. It runs from the end
        // and needs a strictly higher order, so of two items with order 5 the later in the array
        // wins, which is also drawn later within a level.
        int32_t best = -1;
        for (size_t i = items_.size(); i-- > 0;) {
            StillFrameDataItem* item = items_[i].get();
            if (item && item->order > best && item->visible && !item->attached && item->hoverable() &&
                item->hitTest(cx, cy)) {
                best = item->order;
                found = item;
            }
        }
    }
    StillFrameDataItem* current = hovered_.get();
    if (current && current != found) {
        // Cleared before the event, so the mouse-out handler already sees no hovered item. An item
        // that has begun to follow the cursor loses the hover without an event.
        hovered_ = {};
        if (!current->attached)
            sendEvent(current, S_EVENT_MOUSE_OUT);
        current = nullptr;
    }
    // The mouse-out handler may have deleted found. The walk keeps its memory valid, and the slot
    // test passes over an item that has no script handle.
    if (!current && found && found->scriptHandle().slot != 0) {
        hovered_ = ScriptRef<StillFrameDataItem>(found);
        sendEvent(found, S_EVENT_MOUSE_OVER);
    }
    // The size and the slot are read again at each step because a handler may add or delete items
    // in between.
    for (size_t i = 0; i < items_.size(); ++i)
        if (StillFrameDataItem* item = items_[i].get())
            item->update(frame);
}

bool StillFrameData::onMouseButton(int32_t key, bool pressed)
{
    if (!mouseInputCounts())
        return false;
    int32_t event = 0;
    if (key == kLeftButton)
        event = pressed ? S_EVENT_MOUSE_DOWN : S_EVENT_MOUSE_UP;
    else if (key == kRightButton)
        event = pressed ? S_EVENT_MOUSE1_DOWN : S_EVENT_MOUSE1_UP;
    else
        return false;
    const Walk walk(*this);
    bool sent = false;
    // The hovered item comes from the last update; the button does not start a new hit test.
    if (StillFrameDataItem* item = hovered_.get(); item && item->hasHandler(event)) {
        sendEvent(item, event);
        sent = true;
    }
    // Items attached to the cursor are left out of the hover search, so they get the button here,
    // whatever is hovered.
    for (size_t i = 0; i < items_.size(); ++i) {
        StillFrameDataItem* item = items_[i].get();
        if (item && item->attached && item->hasHandler(event)) {
            sendEvent(item, event);
            sent = true;
        }
    }
    // Tells whether a handler was there to receive the button, not what the handler returned.
    return sent;
}

bool StillFrameData::sendEvent(StillFrameDataItem* item, int32_t event)
{
    if (!item)
        return Log::error("Can't send event [%s] to null SF", ScriptEvents::slotName(event));
    // A text label on a button passes its events to the button; links never cycle.
    while (item->showsText() && item->attachedImage())
        item = item->attachedImage();
    if (!scripts_)
        return true;
    // Counted here too, so a handler's deletions wait even when the event is sent from outside a
    // loop.
    const Walk walk(*this);
    const ScriptRef<StillFrameDataItem> keep(item);
    item->inEvent = true;
    const bool result = item->events().fire(
        *scripts_, event, makeScriptObjectRef(item, StillFrameDataItem::kTypeName, item->name().c_str()));
    // The flag is taken back through the reference and not the raw pointer, in case the item lost
    // its script handle while the handler ran.
    if (StillFrameDataItem* still = keep.get())
        still->inEvent = false;
    return result;
}

void StillFrameData::render(const FrameTimeStep& frame)
{
    if (count() == 0 || !renderer_ || !renderer_->begin())
        return;
    const Walk walk(*this);
    int32_t level = kLowestLevel;
    // Each pass draws one level and collects the nearest higher one. With content at 0 and 5, the
    // pass at -100 finds 0, the pass at 0 finds 5, and the pass at 5 leaves next at kNoLevel,
    // which ends the loop.
    for (;;) {
        int32_t next = kNoLevel;
        for (size_t i = 0; i < items_.size(); ++i) {
            StillFrameDataItem* item = items_[i].get();
            if (!item || !item->visible)
                continue;
            item->draw(level, next, frame);
        }
        if (next < kLowestLevel || next >= kNoLevel)
            break;
        level = next;
    }
    renderer_->end();
}

bool StillFrameData::createVertexBuffer()
{
    return renderer_ && renderer_->createVertexBuffer();
}

bool StillFrameData::restoreDeviceResources()
{
    if (!renderer_ || !renderer_->hasDevice())
        return false;
    // The result of each item is not looked at: true means that a device was there, not that every
    // texture came back.
    for (const auto& item : items_)
        if (item)
            item->restoreDeviceResources();
    return true;
}

void StillFrameData::releaseDeviceResources()
{
    for (const auto& item : items_)
        if (item)
            item->releaseDeviceResources();
    if (renderer_)
        renderer_->releaseVertexBuffer();
}

void StillFrameData::forgetDeviceObjects()
{
    // Unlike releaseDeviceResources this leaves the image and mask handles alone and marks no
    // texture as lost, so a later restore has nothing to reload on its account.
    for (const auto& item : items_)
        if (item && item->glyphStream())
            item->glyphStream()->releaseBuffer();
    if (renderer_)
        renderer_->releaseVertexBuffer();
}

} // namespace qm

#pragma once

#include <memory>

namespace qm {

class ObjectContext;
class RenderListEntry;

// The two ends of one list of the render list.
struct RenderListEnds;

// A node of one list: its neighbours, the list it is linked into (none when unlinked) and
// its entry.
struct RenderListNode {
    RenderListNode* prev = nullptr;
    RenderListNode* next = nullptr;
    RenderListEnds* list = nullptr;
    RenderListEntry* entry = nullptr;

    bool linked() const { return list != nullptr; }
    // Puts the node directly behind the list's first node, or makes it the only node.
    void insertInto(RenderListEnds& ends);
    void unlink();
};

struct RenderListEnds {
    RenderListNode* first = nullptr;
    RenderListNode* last = nullptr;
};

// The render-list membership of one drawable resource, embedded in its owner. The entry
// owns its context. Main thread only.
class RenderListEntry {
public:
    RenderListEntry();
    explicit RenderListEntry(std::unique_ptr<ObjectContext> context);
    // An owner that goes away takes its entry out of both lists.
    ~RenderListEntry();
    RenderListEntry(const RenderListEntry&) = delete;
    RenderListEntry& operator=(const RenderListEntry&) = delete;

    void setContext(std::unique_ptr<ObjectContext> context);
    ObjectContext* context() const { return context_.get(); }
    bool active() const { return active_; }

    // Out of the registered and the active list. True.
    bool unlink();
    // Deletes the context and unlinks the entry.
    void detach();

private:
    friend class RenderList;

    std::unique_ptr<ObjectContext> context_;
    bool active_ = false;
    RenderListNode registered_;
    RenderListNode activeNode_;
};

} // namespace qm

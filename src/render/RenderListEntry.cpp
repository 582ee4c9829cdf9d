/*
 * Links drawables into the render list through two nodes embedded in each entry, one for the
 * registered and one for the active list. A node remembers its list, so it can unlink itself and
 * repair the list's ends. Nothing is allocated for linking, and destroying an entry removes it
 * from both lists.
 */
#include "render/RenderListEntry.h"

#include "render/ObjectContext.h"

namespace qm {

void RenderListNode::insertInto(RenderListEnds& ends)
{
    list = &ends;
    if (!ends.first) {
        prev = next = nullptr;
        ends.first = ends.last = this;
        return;
    }
    // The first node stays in front: inserting A, B, C gives A, C, B.
    prev = ends.first;
    next = ends.first->next;
    if (next)
        next->prev = this;
    else
        ends.last = this;
    ends.first->next = this;
}

void RenderListNode::unlink()
{
    // Makes a repeated unlink harmless, which detach followed by the destructor relies on.
    if (!list)
        return;
    if (prev)
        prev->next = next;
    else
        list->first = next;
    if (next)
        next->prev = prev;
    else
        list->last = prev;
    prev = next = nullptr;
    list = nullptr;
}

RenderListEntry::RenderListEntry()
{
    registered_.entry = this;
    activeNode_.entry = this;
}

RenderListEntry::RenderListEntry(std::unique_ptr<ObjectContext> context) : RenderListEntry()
{
    context_ = std::move(context);
}

RenderListEntry::~RenderListEntry()
{
    unlink();
}

void RenderListEntry::setContext(std::unique_ptr<ObjectContext> context)
{
    context_ = std::move(context);
}

bool RenderListEntry::unlink()
{
    registered_.unlink();
    activeNode_.unlink();
    return true;
}

void RenderListEntry::detach()
{
    context_.reset();
    unlink();
}

} // namespace qm

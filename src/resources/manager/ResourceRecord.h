#pragma once

#include "resources/manager/ResourceEntry.h"
#include "resources/manager/ResourceReferences.h"

namespace qm {

// One resource name of a manager: its entry and the objects that use it.
template <typename T>
class ResourceRecord {
public:
    ResourceRecord(const ResourceKind& kind, std::string_view name, ResourceContext& context)
        : entry_(kind, name, context)
    {
    }
    ~ResourceRecord() { references_.reportLost(entry_); }
    ResourceRecord(const ResourceRecord&) = delete;
    ResourceRecord& operator=(const ResourceRecord&) = delete;

    bool pushReference(ResourceUser& user) { return references_.push(user, entry_); }
    bool popReference(ResourceUser& user) { return references_.pop(user, entry_); }
    // Owners that need the resource while they live, pushed or not (a hidden sprite its
    // model): the sweep and the release of the unreferenced leave a held resource.
    void hold() { ++holds_; }
    void unhold() { holds_ -= holds_ > 0 ? 1 : 0; }
    bool held() const { return holds_ > 0; }

    ResourceEntry<T>& entry() { return entry_; }
    const ResourceEntry<T>& entry() const { return entry_; }
    const ResourceReferences& references() const { return references_; }
    const char* name() const { return entry_.name(); }

private:
    ResourceReferences references_;
    ResourceEntry<T> entry_;
    uint32_t holds_ = 0;
};

} // namespace qm

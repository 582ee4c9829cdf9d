#pragma once

#include "resources/manager/ResourceEntryBase.h"
#include "resources/manager/ResourceUser.h"

#include <vector>

namespace qm {

// The objects that use one resource, with the messages of pushing and popping them.
class ResourceReferences {
public:
    bool push(ResourceUser& user, const ResourceEntryBase& entry);
    bool pop(ResourceUser& user, const ResourceEntryBase& entry);
    // The list without messages, for kinds with texts of their own: add appends and sets
    // the pushed flag; remove moves the last user into the place and clears it.
    bool contains(const ResourceUser& user) const;
    void add(ResourceUser& user);
    bool remove(ResourceUser& user);
    // Reports the users still listed when the record goes.
    void reportLost(const ResourceEntryBase& entry) const;

    size_t count() const { return users_.size(); }
    bool empty() const { return users_.empty(); }
    ResourceUser* at(size_t i) const { return users_[i]; }

private:
    std::vector<ResourceUser*> users_; // not owned; unordered after pops
};

} // namespace qm

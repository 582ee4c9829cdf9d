/*
 * Keeps the list of users of one resource in step with the pushed flag each user carries. push and
 * pop check the flag first and then the list, and change both together only when the checks pass.
 * Because a user has a single flag, push accepts it into one list at a time.
 */
#include "resources/manager/ResourceReferences.h"

#include <algorithm>

namespace qm {

namespace {

bool refusePush(const ResourceKind& kind)
{
    return Log::error("Can't push %s instance to %s resource repository", kind.kindName, kind.shortName);
}

} // namespace

bool ResourceReferences::push(ResourceUser& user, const ResourceEntryBase& entry)
{
    const ResourceKind& kind = entry.kind();
    if (user.resourcePushed())
        return Log::error("Can't push %s [%s] twice", kind.kindName, user.resourceUserName());
    // An unavailable resource still takes users once its owner has accepted a substitute.
    if (entry.has(ResourceEntryBase::UNAVAILABLE) && !entry.has(ResourceEntryBase::ACCEPTED_UNAVAILABLE)) {
        Log::resourceError("Can't push %s: resourse [%s] is invalid", kind.kindName, entry.name());
        return refusePush(kind);
    }
    // Catches a user whose flag was cleared elsewhere while it was still listed.
    if (std::find(users_.begin(), users_.end(), &user) != users_.end()) {
        Log::resourceError("Can't push %s [%s] to %s [%s]: Already registered", kind.shortName,
            user.resourceUserName(), kind.kindName, entry.name());
        return refusePush(kind);
    }
    users_.push_back(&user);
    user.setResourcePushed(true);
    return true;
}

bool ResourceReferences::pop(ResourceUser& user, const ResourceEntryBase& entry)
{
    const ResourceKind& kind = entry.kind();
    if (!user.resourcePushed())
        return Log::error("Can't pop %s [%s]: push first", kind.kindName, user.resourceUserName());
    const auto found = std::find(users_.begin(), users_.end(), &user);
    // The flag may come from another resource's list, so a pop from the wrong resource ends here
    // and leaves the flag set.
    if (found == users_.end()) {
        Log::resourceError("Can't delete %s [%s] from %s references list [%s]", kind.shortName,
            user.resourceUserName(), kind.kindName, entry.name());
        return Log::error("Can't pop %s instance from %s resources repository", kind.kindName, kind.shortName);
    }
    *found = users_.back();
    // The last user has taken the gap, so popping b from [a, b, c, d] leaves [a, d, c]; indices
    // held across a pop may name another user.
    users_.pop_back();
    user.setResourcePushed(false);
    return true;
}

bool ResourceReferences::contains(const ResourceUser& user) const
{
    return std::find(users_.begin(), users_.end(), &user) != users_.end();
}

void ResourceReferences::add(ResourceUser& user)
{
    // Duplicates are not looked for, so call contains first: a user added twice stays listed after
    // one remove, with its flag clear.
    users_.push_back(&user);
    user.setResourcePushed(true);
}

bool ResourceReferences::remove(ResourceUser& user)
{
    const auto found = std::find(users_.begin(), users_.end(), &user);
    if (found == users_.end())
        return false;
    *found = users_.back();
    users_.pop_back();
    user.setResourcePushed(false);
    return true;
}

void ResourceReferences::reportLost(const ResourceEntryBase& entry) const
{
    if (users_.empty())
        return;
    const ResourceKind& kind = entry.kind();
    // Kinds are compared by address, which relies on the entry referring to the row in the kind
    // table.
    if (&kind == &resourceKind(RK_LIGHT)) {
        Log::resourceError("Found %i unreferenced instanced. Require release", int32_t(users_.size()));
        return;
    }
    Log::resourceError("Resource %s [%s] has lost references to %s(s):", kind.kindName, entry.name(), kind.shortName);
    // Names are read through the stored pointers, so listed users must still be alive here.
    for (size_t i = 0; i < users_.size(); ++i)
        Log::info(" [%i]->%s", int32_t(i), users_[i] ? users_[i]->resourceUserName() : "NULL");
}

} // namespace qm

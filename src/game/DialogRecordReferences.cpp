/*
 * Adds and removes the users of a dialog data record, so that each user is listed at most once.
 * Both operations read the user's pushed state but do not change it here, and a refusal is logged
 * and leaves the list as it was.
 */
#include "game/KzDialogData.h"

#include "core/log/Log.h"

namespace qm {

namespace {

bool refusePush(const ResourceEntryBase& entry, const ResourceUser& user)
{
    return Log::error("Can't push %s [%s] instance to repository", entry.kind().kindName, user.resourceUserName());
}

} // namespace

template <>
bool ResourceRecord<KzDialogData>::pushReference(ResourceUser& user)
{
    const ResourceKind& kind = entry_.kind();
    if (user.resourcePushed())
        return entry_.error("Can't push %s [%s] twice", kind.kindName, user.resourceUserName());
    // An unavailable resource is refused unless its entry is also marked as accepted in that
    // condition.
    if (entry_.has(ResourceEntryBase::UNAVAILABLE) && !entry_.has(ResourceEntryBase::ACCEPTED_UNAVAILABLE)) {
        Log::resourceError("Can't push %s: resourse [%s] is invalid", kind.kindName, entry_.name());
        return refusePush(entry_, user);
    }
    // The list is searched as well as the user's own state, which catches a user that is listed
    // but does not report itself as pushed.
    if (references_.contains(user)) {
        Log::error("Can't push %s [%s] to %s [%s]: Already registered", kind.shortName, user.resourceUserName(),
            kind.kindName, entry_.name());
        return refusePush(entry_, user);
    }
    references_.add(user);
    return true;
}

template <>
bool ResourceRecord<KzDialogData>::popReference(ResourceUser& user)
{
    const ResourceKind& kind = entry_.kind();
    if (!user.resourcePushed())
        return Log::error("Can't pop %s [%s]: push first", kind.kindName, user.resourceUserName());
    // A user that reports itself as pushed can still be absent from this list; that case is logged
    // twice, for the record and for the repository.
    if (references_.remove(user))
        return true;
    Log::resourceError("Can't delete %s [%s] from %s references list [%s]", kind.shortName, user.resourceUserName(),
        kind.kindName, entry_.name());
    return Log::error("Can't pop %s [%s] instance from repository", kind.kindName, user.resourceUserName());
}

} // namespace qm

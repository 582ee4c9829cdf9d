// Aliases of a dialog and where its characters look.
#include "core/log/Log.h"
#include "core/math/Pose.h"
#include "game/Dialog.h"
#include "game/DialogHost.h"

namespace qm {

namespace {

constexpr const char* kHeadBone = "bip01 head";

} // namespace

// An empty alias means the object's own name is used. The result is that of look() alone: a name
// already in use is logged, but the look target is still applied, through the existing alias.
bool Dialog::alias(const std::string& objectName, const std::string& alias, const std::string& lookTarget)
{
    const std::string name = alias.empty() ? objectName : alias;
    if (const DialogAlias* used = aliases_.find(name)) {
        Log::dialogError("Can't add dialog alias ([%s]->[%s]): alias already used with object [%s]", name.c_str(),
                         objectName.c_str(), used->objectName.c_str());
    } else {
        aliases_.insert(DialogAliasTable::makeRecord(host_, name, objectName));
    }
    return look(name, lookTarget);
}

bool Dialog::look(const std::string& objectName, const std::string& target)
{
    // Naming an object that has no alias yet can add one, so a dialog need not declare its
    // characters first.
    const DialogAlias* self = aliases_.findOrAdd(host_, objectName);
    const uint32_t object = self ? self->objectId : 0;
    if (!object)
        return Log::dialogError("Required object [%s] to execute LOOK dialog command", objectName.c_str());
    if (!host_->isModel(object))
        return Log::dialogError("Can't set look for non-model object [%s]", objectName.c_str());
    const std::string text = target.substr(0, DialogAliasTable::kNameLimit);
    std::string bone = kHeadBone;
    std::string targetName = text;
    uint32_t kind = text == "none" ? LOOK_NONE : LOOK_AUTO;
    uint32_t other = 0;
    // A target is "name" or "name:bone", split at the first colon. For example, "anna:bip01 spine"
    // gives the name "anna" and that bone, while plain "anna" keeps the head bone. Scene objects
    // are tried before waypoints, so an object hides a waypoint of the same name.
    if (text != "none" && text != "auto") {
        const size_t colon = text.find(':');
        if (colon != std::string::npos) {
            bone = text.substr(colon + 1);
            targetName = text.substr(0, colon);
        }
        const DialogAlias* found = aliases_.findOrAdd(host_, targetName);
        other = found ? found->objectId : 0;
        kind = LOOK_OBJECT;
        if (!other) {
            Pose waypoint;
            if (!host_->findPointWaypoint(targetName.c_str(), waypoint))
                return Log::dialogError("Can't find LOOK object target [%s]. Use auto look target instead",
                                        targetName.c_str());
            kind = LOOK_WAYPOINT;
        }
    }
    // The look is stored on the object's first record, which may not be the alias named in the
    // call, because aimTransform() searches by object id. Two aliases of one object therefore
    // share one look target. All failing checks come earlier, so a refused look keeps the previous
    // target.
    DialogAlias* record = aliases_.firstBoundTo(object);
    record->targetKind = kind;
    record->otherObjectId = kind == LOOK_OBJECT ? other : 0;
    if (kind == LOOK_AUTO)
        record->aimName = kHeadBone;
    else if (kind == LOOK_WAYPOINT)
        record->aimName = targetName;
    else if (kind == LOOK_OBJECT)
        record->aimName = bone;
    return true;
}

bool Dialog::aimTransform(int32_t objectId, Pose& out)
{
    if (!host_)
        return false;
    const uint32_t object = uint32_t(objectId);
    const DialogAlias* record = aliases_.firstBoundTo(object);
    // An object without an alias record looks automatically only if its interest distance is above
    // 0.
    const bool automatic = record ? record->targetKind == LOOK_AUTO : host_->interestDistance(object) > 0.0f;
    // The partner is whom the current speaker looks at; everyone else on automatic look faces the
    // speaker. With speaker 7 and previous speaker 4, object 4 aims at 7 and object 7 at 4.
    uint32_t partner = aliases_.previousSpeaker ? aliases_.previousSpeaker : host_->mainCharacter();
    if (partner == object)
        partner = aliases_.firstOtherObject(object);
    uint32_t target = 0;
    if (record && record->targetKind == LOOK_OBJECT) {
        target = record->otherObjectId;
    } else if (automatic) {
        target = aliases_.speaker != object ? aliases_.speaker : partner;
    } else if (record && record->targetKind == LOOK_WAYPOINT) {
        if (host_->findPointWaypoint(record->aimName.c_str(), out))
            return true;
        return Log::error("Can't find aim waypoint [%s]", record->aimName.c_str());
    } else {
        return false;
    }
    if (!target)
        return false;
    const std::string bone = record && !record->aimName.empty() ? record->aimName : kHeadBone;
    return host_->aimPose(target, bone.c_str(), out);
}

} // namespace qm

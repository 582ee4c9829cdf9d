/*
 * Writes the transcript lines of a backend object, prefixed with its id, and settles its memory
 * account when it is destroyed. The object shares ownership of the core, so the core is still
 * there for the destructor's last record.
 */
#include "platform/gfx/recording/RecordedObject.h"

#include "platform/gfx/recording/CallFormat.h"

namespace qm::gfx {

RecordedObject::RecordedObject(std::shared_ptr<RecordingCore> core, std::string id, Accounting accounting)
    : core_(std::move(core)), id_(std::move(id)), accounting_(accounting)
{
}

RecordedObject::~RecordedObject()
{
    if (accounting_.recordRelease)
        core_->record(id_ + ".release()");
    // Gives back the same pool and byte count the object was created with; uncounted objects must
    // skip this.
    if (accounting_.counted)
        core_->unreserve(accounting_.pool, accounting_.bytes);
}

Result RecordedObject::recordCall(const std::string& call, Result result) const
{
    std::string line;
    line.reserve(id_.size() + 1 + call.size() + callformat::kResultRoom);
    line += id_;
    line += '.';
    line += call;
    line += " -> ";
    line += callformat::result(result);
    core_->record(std::move(line));
    return result;
}

void RecordedObject::recordCall(const std::string& call) const
{
    core_->record(id_ + "." + call);
}

std::string recordedId(const void* object, const RecordedObject* recorded)
{
    // Tested first, because a null object also arrives with a null recorded pointer and would
    // otherwise print as "?".
    if (!object)
        return "null";
    return recorded ? recorded->id() : "?";
}

} // namespace qm::gfx

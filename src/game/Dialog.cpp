/*
 * Handles a dialog's names, its hold on the resource record and the posting of its script events.
 * push() and pop() form a pair around the record's reference, with kPushed noting which of them
 * may come next. postEvent() hands an event to the dialog host under the dialog's full name, by
 * which scripts can tell dialogs apart.
 */
#include "game/Dialog.h"

#include "core/log/Log.h"
#include "game/DialogHost.h"
#include "game/KzDialogData.h"
#include "resources/manager/ResourceRecord.h"
#include "scene/Scene.h"

namespace qm {

namespace {

// Indexed by DialogEvent, so the order must follow that enum.
constexpr const char* kEventLabels[DIALOG_EVENT_COUNT] = {
    "Dialog.onStarted",         "Dialog.onFinished",         "Dialog.onPhraseStarted",
    "Dialog.onPhraseFinished",  "Dialog.onSubtitleStarted",  "Dialog.onSubtitleFinished",
};

// "intro" and "start" give "intro.start"; the limit applies to the joined name, dot included.
std::string fullName(std::string_view dataName, std::string_view label)
{
    std::string name(dataName);
    name.append(".").append(label);
    return name.substr(0, Dialog::kNameLimit);
}

} // namespace

// The object name, which saves keep, holds the label too so that a restore finds it again;
// a dialog without a label keeps the resource name alone.
Dialog::Dialog(DialogRecord* record, Scene& scene, std::string_view dataName, std::string_view label)
    : ScriptHeldObject(label.empty() ? std::string(dataName) : fullName(dataName, label)), host_(DialogHost::instance()), dataName_(dataName),
      label_(label.substr(0, kNameLimit)), fullName_(fullName(dataName, label)), record_(record), scene_(&scene)
{
}

Dialog::~Dialog()
{
    releaseScriptHandle();
    // Inside the destructor this call reaches Dialog's own release(), even though the method is
    // virtual.
    release();
}

int32_t Dialog::parentSceneId() const
{
    if (!scene_) {
        GameObject::error(this, "Memory broken in GameObject index access");
        return 0;
    }
    return scene_->id();
}

bool Dialog::push()
{
    if (flags_ & kPushed)
        return Log::error("Can't push dialog [%s] twice", fullName_.c_str());
    // The flag changes only after the record has accepted the reference, so a failed push leaves
    // the dialog unpushed. Without a record the flag alone is kept.
    if (record_ && !record_->pushReference(*this))
        return false;
    flags_ |= kPushed;
    return true;
}

bool Dialog::pop()
{
    if (!(flags_ & kPushed))
        return Log::error("Can't pop dialog [%s]: push first", fullName_.c_str());
    if (record_ && !record_->popReference(*this))
        return false;
    flags_ &= ~kPushed;
    return true;
}

// Clears playback data and aliases only; the pushed flag and the record's reference remain until
// pop().
void Dialog::release()
{
    player_.clear();
    aliases_.clear();
}

void Dialog::postEvent(DialogEvent event, const char* folder, const char* voice)
{
    // A new start forgets the camera commands of the previous run. This happens even when the
    // event itself is then skipped for want of a handler or host.
    if (event == DIALOG_STARTED)
        flags_ &= ~kCameraUsed;
    if (event == DIALOG_PHRASE_STARTED)
        Log::dialogInfo("--------- phrase %i -------", phrase_);
    const std::string& handler = handlers[size_t(event)];
    if (handler.empty() || !host_) {
        Log::dialogInfo("%s (skip event)", kEventLabels[event]);
        return;
    }
    // The handler's name comes first, then its arguments. Folder and voice are added together or
    // not at all, with a null voice sent as an empty string so that the argument count stays the
    // same.
    std::vector<std::string> args{handler, fullName_};
    if (folder)
        args.insert(args.end(), {folder, voice ? voice : ""});
    host_->postEvent(kEventLabels[event], args);
}

} // namespace qm

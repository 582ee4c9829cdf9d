// The play state of a dialog: starting, advancing phrase by phrase, stopping and skipping.
#include "core/log/Log.h"
#include "game/Dialog.h"
#include "game/DialogHost.h"
#include "game/KzDialogData.h"
#include "resources/manager/ResourceRecord.h"

namespace qm {

namespace {

// Without a host the step is a default one, so stop() and skip() still work.
FrameTimeStep stepNow(DialogHost* host)
{
    return host ? host->currentStep() : FrameTimeStep{};
}

} // namespace

bool Dialog::play(int32_t phrase)
{
    if (phrase_ >= 0)
        return Log::scriptError("Dialog[%s]: Can't play: Stop first", fullName_.c_str());
    // Phrases count from 1; below that the dialog would never reach a phrase to finish.
    if (phrase < 1)
        return Log::scriptError("Dialog[%s]: Can't play phrase %i: phrases start at 1", fullName_.c_str(), phrase);
    // Stored one lower because nextPhrase() adds one before it plays: play(1) stores 0, and the
    // next update() starts phrase 1.
    phrase_ = phrase - 1;
    postEvent(DIALOG_STARTED);
    return true;
}

bool Dialog::stop()
{
    if (phrase_ < 0)
        return Log::error("Can't stop dialog: play first");
    // A closing phrase or skip program that is already running cannot be stopped; it plays to its
    // end.
    if (flags_ & kClosing)
        return false;
    const FrameTimeStep step = stepNow(host_);
    player_.stopCommands(step);
    // This value sends nextPhrase() to the closing phrase, or to finish() if the label has none.
    // Pending commands are finished before that, as start() would discard them.
    phrase_ = kCloseRequested;
    nextPhrase(true, step);
    return true;
}

bool Dialog::skip()
{
    if (flags_ & kClosing)
        return false;
    if (!player_.active())
        return true;
    if (!nextPhrase(true, stepNow(host_)))
        return Log::scriptError("Can't skip phrase [%i] in dialog [%s]", phrase_, fullName_.c_str());
    return true;
}

bool Dialog::update(const FrameTimeStep& step)
{
    if (phrase_ < 0)
        return true;
    // A phrase loaded here takes its first step in this same update. If the dialog has just ended,
    // the player is idle and the step does nothing.
    if (!player_.active() && !nextPhrase(false, step))
        return false;
    player_.step(step);
    return true;
}

const DialogLabel* Dialog::ownLabel(const FrameTimeStep& step)
{
    KzDialogData* data = nullptr;
    if (record_) {
        // The data is loaded on first need, and the label is looked up anew for each phrase.
        if (!record_->entry().data())
            record_->entry().loadHeader(nullptr); // refuses at once when flagged missing
        data = record_->entry().data();
    }
    if (!data) {
        // Failure ends the dialog here, so callers seeing null only have to return.
        finish(step);
        Log::dialogError("Can't read dialog [%s] data", fullName_.c_str());
        return nullptr;
    }
    const DialogLabel* label = data->findLabel(label_);
    if (!label) {
        finish(step);
        Log::dialogError("Can't play dialog [%s] label %s: Label not found", dataName_.c_str(), label_.c_str());
    }
    return label;
}

// Advances to the next phrase, or with skip set stays on the current one and cuts it short. The
// result is also true when the dialog ends normally after its last phrase; false means an error,
// or a stop in a label without a closing phrase.
bool Dialog::nextPhrase(bool skip, const FrameTimeStep& step)
{
    if (!skip) {
        phrase_ = phrase_ < INT32_MAX ? phrase_ + 1 : phrase_;
        // From here stop() and skip() are accepted again, unless the new phrase is the closing
        // one.
        flags_ &= ~kClosing;
    }
    const DialogLabel* label = ownLabel(step);
    if (!label)
        return false;
    const auto& phrases = label->phrases;
    if (!skip && phrases.empty()) {
        finish(step);
        Log::dialogError("Can't play dialog [%s] label %s: Label is EMPTY", dataName_.c_str(), label_.c_str());
        return false;
    }
    const bool hasClosing = label->hasClosingPhrase();
    if (phrase_ == kCloseRequested) {
        if (!hasClosing) {
            finish(step);
            return false;
        }
        // The closing phrase is the last one: with 4 phrases this gives number 4, which is element
        // 3 below.
        phrase_ = int32_t(phrases.size());
    }
    // The normal end: after phrase 3 of 3 the number is 4, which is past the list.
    if (phrase_ > int32_t(phrases.size()) || phrase_ < 1) {
        finish(step);
        return true;
    }
    const DialogPhrase& current = phrases[size_t(phrase_ - 1)];
    if (current.isClosing()) {
        flags_ |= kClosing;
        player_.start(current.commands, current.name, current.delay);
    } else if (skip) {
        // The phrase's remaining commands take effect first, then its skip program runs with no
        // pause. The flag keeps that program from being skipped or stopped in turn. Without a
        // program the player stays idle, so the next update() moves on.
        player_.stopCommands(step);
        if (!current.skip.empty()) {
            player_.start(current.skip, current.name, 0.0);
            flags_ |= kClosing;
        } else {
            Log::dialogInfo("Warning: Can't play skip phrase %i in dialog [%s]: Skip program NOT defined", phrase_,
                            fullName_.c_str());
        }
    } else {
        player_.start(current.commands, current.name, current.delay);
    }
    return true;
}

void Dialog::finish(const FrameTimeStep& step)
{
    player_.stopCommands(step);
    phrase_ = kFinished;
    postEvent(DIALOG_FINISHED);
    // The camera is left alone unless this dialog has the camera flag set.
    if ((flags_ & kCameraUsed) && host_)
        host_->stopCameraCommands(step);
}

} // namespace qm

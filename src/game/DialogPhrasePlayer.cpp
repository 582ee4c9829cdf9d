/*
 * Runs one phrase against the game clock. start() only loads it; the next step() announces it and
 * fixes its start time, and later steps run the commands that are due until none is pending and
 * the pause has passed. Progress is recorded in the command copies themselves, through their type
 * and delay, so the label's own data stays unchanged.
 */
#include "game/DialogPhrasePlayer.h"

#include "core/time/FrameTimeStep.h"
#include "game/Dialog.h"
#include "game/DialogCommand.h"

namespace qm {

DialogPhrasePlayer::DialogPhrasePlayer(Dialog& owner) : owner_(owner) {}

DialogPhrasePlayer::~DialogPhrasePlayer() = default;

void DialogPhrasePlayer::start(const std::vector<DialogCommand>& commands, const std::string& phraseName,
                               double pause)
{
    // This drops the old commands without finishing them; call stopCommands() first where they
    // must still take effect.
    clear();
    commands_ = commands;
    phraseName_ = phraseName.substr(0, Dialog::kNameLimit);
    state_ = State::Loaded;
    start_ = 0.0;
    pause_ = pause;
}

void DialogPhrasePlayer::clear()
{
    commands_.clear();
    state_ = State::Idle;
    start_ = -1.0;
}

void DialogPhrasePlayer::step(const FrameTimeStep& step)
{
    if (state_ == State::Idle)
        return;
    const double now = step.game.time;
    if (state_ == State::Loaded) {
        // A separate state, not a start time of 0: a phrase may begin while the clock reads 0.
        owner_.postEvent(DIALOG_PHRASE_STARTED);
        state_ = State::Running;
        start_ = now;
        end_ = kOpenEnd;
    }
    const double elapsed = now - start_;
    // The end is set by an earlier step, so even a pause of 0 finishes the phrase only on a later
    // step, once time has moved on.
    if (elapsed > end_) {
        state_ = State::Idle;
        start_ = -1.0;
        owner_.postEvent(DIALOG_PHRASE_FINISHED);
        return;
    }
    bool pending = false;
    for (size_t i = 0; i < commands_.size(); ++i) {
        DialogCommand& command = commands_[i];
        if (command.type == kFailed || command.type == kDone)
            continue;
        pending = true;
        if (command.delay == kRunning)
            owner_.watchCommand(command, step, false);
        else if (double(command.delay) <= elapsed)
            owner_.executeCommand(command, step, false);
    }
    // The end is fixed once: if nothing is pending at 2.0 with a pause of 0.5, it becomes 2.5.
    // Setting the pause to -1 keeps later steps from moving it.
    if (!pending && pause_ >= 0.0) {
        end_ = elapsed + pause_;
        pause_ = -1.0;
    }
}

void DialogPhrasePlayer::stopCommands(const FrameTimeStep& step)
{
    if (state_ == State::Idle)
        return;
    for (size_t i = 0; i < commands_.size(); ++i) {
        DialogCommand& command = commands_[i];
        if (command.type == kFailed || command.type == kDone)
            continue;
        // The delay tells a command that has begun from one still waiting; a waiting one runs now,
        // however much of its delay is left. No finished event is posted on this path.
        if (command.delay == kRunning)
            owner_.watchCommand(command, step, true);
        else
            owner_.executeCommand(command, step, true);
    }
    state_ = State::Idle;
    start_ = -1.0;
}

} // namespace qm

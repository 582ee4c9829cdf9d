#pragma once

#include "game/DialogCommand.h"

#include <string>
#include <vector>

namespace qm {

class Dialog;
struct FrameTimeStep;

// The current phrase of a dialog: working copies of its commands run when their delays
// have passed; the phrase ends once none is pending and its pause has passed.
class DialogPhrasePlayer {
public:
    // A working copy's type once it ran, and its delay while its voice or sound plays.
    static constexpr uint32_t kDone = 15;
    static constexpr uint32_t kFailed = 0;
    static constexpr float kRunning = -1000.0f;
    static constexpr double kOpenEnd = 10000000.0;

    explicit DialogPhrasePlayer(Dialog& owner);
    ~DialogPhrasePlayer();
    DialogPhrasePlayer(const DialogPhrasePlayer&) = delete;
    DialogPhrasePlayer& operator=(const DialogPhrasePlayer&) = delete;

    // Loads copies of the commands; the phrase starts at the next step.
    void start(const std::vector<DialogCommand>& commands, const std::string& phraseName, double pause);
    // Phrase timing for one fixed step.
    void step(const FrameTimeStep& step);
    // Finishes every pending command at once (voices and sounds stop, others run); idle after.
    void stopCommands(const FrameTimeStep& step);
    // Drops the working copies; idle.
    void clear();

    bool active() const { return state_ != State::Idle; }
    const std::string& phraseName() const { return phraseName_; }
    std::vector<DialogCommand>& commands() { return commands_; }

private:
    enum class State { Idle, Loaded, Running };

    Dialog& owner_;
    State state_ = State::Idle;
    std::string phraseName_;
    double start_ = -1.0;
    double pause_ = -1.0;
    double end_ = 0.0;
    std::vector<DialogCommand> commands_;
};

} // namespace qm

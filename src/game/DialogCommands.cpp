// Running one command of a dialog's phrase and watching its voices and sounds.
#include "core/log/Log.h"
#include "game/Dialog.h"
#include "game/DialogHost.h"
#include "game/DialogCommand.h"

#include <algorithm>

namespace qm {

namespace {

constexpr int32_t kEffectChannel = 0;
constexpr int32_t kVoiceChannel = 1;
constexpr size_t kFunctionWordLimit = 127;

// The command's text, or null (logged) without a text payload.
const char* requireText(const DialogCommand& command, const char* what)
{
    const char* text = command.text();
    if (!text)
        Log::dialogError("Can't get command %s data", what);
    return text;
}

} // namespace

// Gives the id of the scene object a command acts on. 0 means none: the command names no object,
// there is no host, or the host is in still frame mode. Voices then play as scene sounds, while
// animations fail.
uint32_t Dialog::resolveCommandObject(const DialogCommand& command)
{
    const std::string name = command.object;
    if (name.empty() || !host_ || host_->stillFrameMode())
        return 0;
    return uint32_t(resolveAlias(name.c_str()));
}

int32_t Dialog::resolveAlias(const char* name)
{
    // The lookup can change the alias table: a name seen for the first time gets a record made
    // from the current scene, and later commands find that record.
    const DialogAlias* record = aliases_.findOrAdd(host_, name ? name : "");
    return record ? int32_t(record->objectId) : 0;
}

// Splits "folder\voice" at the first backslash: "intro\line03" gives folder "intro" and voice
// "line03", and further backslashes stay in the voice. An empty or absent text falls back to the
// player's phrase name. Without a backslash both results are empty.
void Dialog::voiceName(const DialogCommand& command, std::string& folder, std::string& voice) const
{
    const char* text = command.text();
    const std::string name = text && *text ? std::string(text) : player_.phraseName();
    const size_t slash = name.find('\\');
    if (slash == std::string::npos) {
        Log::error("INVALID dialog phrase voice name [%s]", name.c_str());
        folder.clear();
        voice.clear();
        return;
    }
    folder = name.substr(0, slash);
    voice = name.substr(slash + 1);
}

// Runs a command and records the outcome in its type, so the command passed in must be a working
// copy and not the stored phrase data.
void Dialog::executeCommand(DialogCommand& command, const FrameTimeStep& step, bool stopping)
{
    const uint32_t object = resolveCommandObject(command);
    const char* commandName = dialogCommandName(command.type);
    if (executeByType(command, object, step, stopping)) {
        Log::dialogInfo("Success executed dialog command [%s]: phrase %i [%s][%s]", commandName, phrase_,
                        fullName_.c_str(), label_.c_str());
        // Voices and sounds keep their type after a successful start, because watchCommand
        // recognises them by it and marks them done when they end.
        if (command.type != DialogCommand::DC_VOICE && command.type != DialogCommand::DC_SOUND)
            command.type = DialogPhrasePlayer::kDone;
    } else {
        Log::dialogError("Fail to execute dialog command [%s]: phrase %i [%s][%s]", commandName, phrase_,
                         fullName_.c_str(), label_.c_str());
        command.type = DialogPhrasePlayer::kFailed;
    }
}

// Does the work for each kind of command. False makes executeCommand mark the command as failed; a
// type without a case here, such as DC_INVALID, ends that way too.
bool Dialog::executeByType(DialogCommand& command, uint32_t object, const FrameTimeStep&, bool stopping)
{
    if (!host_)
        return false;
    const char* text = nullptr;
    switch (command.type) {
    case DialogCommand::DC_CAMERA: {
        const CameraCommandList* list = command.cameraList();
        if (!list)
            return Log::dialogError("Can't get command camera stack data");
        if (!host_->playCameraCommands(*list))
            return false;
        // Use of the camera is noted only while the keep-camera flag is off, and only after the
        // host has accepted the command list.
        if (!(flags_ & kKeepCamera))
            flags_ |= kCameraUsed;
        return true;
    }
    case DialogCommand::DC_VOICE:
        return executeVoice(command, object, stopping);
    case DialogCommand::DC_ANIM:
    case DialogCommand::DC_FACE: {
        const bool face = command.type == DialogCommand::DC_FACE;
        if (!object)
            return Log::dialogError(face ? "Can't play face animation on zero object"
                                         : "Can't play animation on zero object");
        if (!host_->isModel(object))
            return Log::dialogError(face ? "Can't play face animation for non-model object [%s]"
                                         : "Can't play animation for non-model object [%s]",
                                    host_->objectName(object).c_str());
        const AnimationSequence* sequence = command.sequence();
        if (!sequence)
            return Log::dialogError(face ? "Can't get command face animation stack data"
                                         : "Can't get command animation stack data");
        return host_->playSequence(object, *sequence, face ? 3 : 0);
    }
    case DialogCommand::DC_TELEPORT:
        // The host is called only when there is a text; a missing one is logged by requireText and
        // fails the command.
        return (text = requireText(command, "teleport destination")) && host_->teleport(object, text);
    case DialogCommand::DC_HIDE:
    case DialogCommand::DC_SHOW: {
        const bool show = command.type == DialogCommand::DC_SHOW;
        return (text = requireText(command, show ? "show element name" : "hide element name")) &&
               host_->customizeElement(object, text, show);
    }
    case DialogCommand::DC_SCRIPT: {
        if (!(text = requireText(command, "script function name")))
            return false;
        const std::string all(text);
        // The first blank separates the function name from its parameter text. "open_door fast
        // now" calls "dlg_open_door" with "fast now"; "open_door" alone passes "nul" instead.
        const size_t blank = all.find(' ');
        std::vector<std::string> args{"dlg_" + all.substr(0, std::min(blank, kFunctionWordLimit)), fullName_,
                                      dataName_, blank == std::string::npos ? "nul" : all.substr(blank + 1)};
        // The object's name is an optional fifth argument, so a handler must accept four or five.
        if (object)
            args.push_back(host_->objectName(object));
        // Success here means that the event was posted; the outcome of the script function does
        // not reach the command.
        host_->postEvent("dialog call", args);
        return true;
    }
    case DialogCommand::DC_LOOK:
        // Passes on the alias itself and not the resolved id. A missing text is logged, but the
        // command still counts as executed.
        if (!(text = command.text()))
            Log::dialogError("Can't get look target data");
        else
            look(command.object, text);
        return true;
    case DialogCommand::DC_SOUND:
        return executeSound(command, object, stopping);
    case DialogCommand::DC_PLAY:
    case DialogCommand::DC_STOP: {
        const bool play = command.type == DialogCommand::DC_PLAY;
        // The text has to be present, but its content is not used; an empty string payload is
        // enough.
        return requireText(command, play ? "play text" : "stop text") && host_->setObjectPlay(object, play);
    }
    case DialogCommand::DC_RESET:
        return requireText(command, "reset text") && host_->resetObject(object);
    default:
        return false;
    }
}

// Starts a voice in one of two ways: without an object as a named scene sound, with a model as
// that model's speech. Failing to play is only logged and the result stays true, so the command is
// watched and its subtitle gets a finish event.
bool Dialog::executeVoice(DialogCommand& command, uint32_t object, bool stopping)
{
    // A phrase that is being stopped starts no new voice and posts no subtitle event.
    if (stopping)
        return true;
    std::string folder, voice;
    voiceName(command, folder, voice);
    postEvent(DIALOG_SUBTITLE_STARTED, folder.c_str(), voice.c_str());
    const std::string file = folder + "\\" + voice;
    if (!object) {
        // This name is the key of the scene sound: dialog "intro.start" and voice "line03" give
        // "intro.start.line03". watchCommand builds it again to query and delete the sound, so
        // both places must use the same form.
        const std::string sound = fullName_ + "." + voice;
        if (!host_->playSceneSound(kVoiceChannel, sound.c_str(), file.c_str()))
            Log::error("Can't play voice [%s]", file.c_str());
    } else if (!host_->isModel(object)) {
        Log::dialogError("Can't play voice [%s] for not-model object [%s]", file.c_str(),
                         host_->objectName(object).c_str());
    } else if (!host_->speak(object, file.c_str())) {
        Log::error("Can't play voice [%s] for object [%s]", file.c_str(), host_->objectName(object).c_str());
    } else {
        // Reached only after the model has really begun to speak, so a failed voice leaves the
        // last two speakers as they were.
        aliases_.speakerSpoke(object);
    }
    // Watched from now on: the subtitle ends when the voice does, or at once when it never played.
    command.delay = DialogPhrasePlayer::kRunning;
    return true;
}

// Effects play as scene sounds even when the command has an object; the object is only linked to
// the sound once it has started. As with voices, a failed start is logged and the command is still
// watched.
bool Dialog::executeSound(DialogCommand& command, uint32_t object, bool stopping)
{
    if (stopping)
        return true;
    const char* text = command.text();
    const std::string file = text ? text : "";
    const std::string sound = fullName_ + "." + file;
    if (!host_->playSceneSound(kEffectChannel, sound.c_str(), file.c_str()))
        Log::error("Can't play sound [%s] for object [%s]", file.c_str(),
                   object ? host_->objectName(object).c_str() : "");
    else if (object)
        host_->linkSound(sound.c_str(), object);
    command.delay = DialogPhrasePlayer::kRunning;
    return true;
}

// Ends a started voice or sound once it has stopped playing, or at once when stopping is set.
// Other command types pass through untouched, so a finished command can be handed in again without
// a second finish event.
void Dialog::watchCommand(DialogCommand& command, const FrameTimeStep&, bool stopping)
{
    if (!host_)
        return;
    if (command.type == DialogCommand::DC_VOICE) {
        std::string folder, voice;
        // Folder and voice are not kept from the start but derived again, so the command's text
        // and the phrase name must stay unchanged while the voice plays.
        voiceName(command, folder, voice);
        const uint32_t object = resolveCommandObject(command);
        const std::string sound = fullName_ + "." + voice;
        if (object) {
            if (!stopping && host_->voicePlaying(object))
                return;
            // Also runs when the voice has ended by itself, so both ways out share the same
            // clean-up and finish event.
            host_->stopVoice(object);
        } else {
            if (!stopping && host_->sceneSoundPlaying(kVoiceChannel, sound.c_str()))
                return;
            host_->deleteSceneSound(kVoiceChannel, sound.c_str());
        }
        postEvent(DIALOG_SUBTITLE_FINISHED, folder.c_str(), voice.c_str());
        command.type = DialogPhrasePlayer::kDone;
        Log::dialogInfo("Dialog: Stopped voice [%s]", sound.c_str());
    } else if (command.type == DialogCommand::DC_SOUND) {
        // An absent text counts as "", just as in executeSound; otherwise the key would not match
        // the sound that was started.
        const char* text = command.text();
        const std::string sound = fullName_ + "." + (text ? text : "");
        if (!stopping && host_->sceneSoundPlaying(kEffectChannel, sound.c_str()))
            return;
        host_->deleteSceneSound(kEffectChannel, sound.c_str());
        command.type = DialogPhrasePlayer::kDone;
        Log::dialogInfo("Dialog: Stopped sound [%s]", sound.c_str());
    }
}

} // namespace qm

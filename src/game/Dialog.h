#pragma once

#include "game/DialogAliasTable.h"
#include "game/DialogPhrasePlayer.h"
#include "objects/GameObject.h"
#include "resources/manager/ResourceUser.h"
#include "scene/parts/SceneDialogPart.h"
#include "script/ScriptHeldObject.h"

#include <array>
#include <string>

namespace qm {

class DialogHost;
class Scene;
struct DialogLabel;
class KzDialogData;
template <typename T>
class ResourceRecord;
using DialogRecord = ResourceRecord<KzDialogData>; // as KzDialogData.h names it

// The script events of a dialog, in the order of their saved handler names.
enum DialogEvent : int32_t {
    DIALOG_STARTED = 0,
    DIALOG_FINISHED,
    DIALOG_PHRASE_STARTED,
    DIALOG_PHRASE_FINISHED,
    DIALOG_SUBTITLE_STARTED,
    DIALOG_SUBTITLE_FINISHED,
    DIALOG_EVENT_COUNT
};

// A dialog of a scene: plays one label of a dialog resource phrase by phrase, running each
// phrase's timed commands on the scene's objects through its alias table. It is found by
// "resource.label", its game object name.
class Dialog : public ScriptHeldObject<Dialog>, public ResourceUser, public SceneDialogPart {
public:
    static constexpr const char* kClassName = "Dialog";
    static constexpr uint32_t kPushed = 0x1;
    // The closing phrase or a skip program runs: stop and skip are refused.
    static constexpr uint32_t kClosing = 0x400;
    // A camera command ran: the camera playback stops when the dialog finishes.
    static constexpr uint32_t kCameraUsed = 0x8000;
    static constexpr uint32_t kKeepCamera = 0x10000;
    static constexpr int32_t kFinished = -2;
    static constexpr int32_t kCloseRequested = -100;
    static constexpr size_t kNameLimit = 127;
    // Saved handler names are read into a buffer of 2048 bytes: longer ones are refused.
    static constexpr uint32_t kSavedHandlerLimit = 2047;

    Dialog(DialogRecord* record, Scene& scene, std::string_view dataName, std::string_view label);
    ~Dialog() override;

    GameObjectKind kind() const override { return GO_DIALOG; }
    const char* displayName() const override { return fullName_.c_str(); }
    int32_t parentSceneId() const override;
    bool push() override;
    bool pop() override;
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool subStepUpdate(const FrameTimeStep& step, uint32_t) override { return update(step); }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override;
    const char* resourceUserName() const override { return fullName_.c_str(); }

    // Script-facing play controls; misuse is logged and refused.
    bool play(int32_t phrase);
    bool stop();
    bool skip();
    bool isPlay() const override { return phrase_ >= 0; }
    bool alias(const std::string& objectName, const std::string& alias, const std::string& lookTarget);
    bool update(const FrameTimeStep& step);

    // Commands (DialogCommands.cpp).
    void executeCommand(DialogCommand& command, const FrameTimeStep& step, bool stopping);
    void watchCommand(DialogCommand& command, const FrameTimeStep& step, bool stopping);
    uint32_t resolveCommandObject(const DialogCommand& command);
    // The object an alias of the dialog stands for; added from the scene when new.
    int32_t resolveAlias(const char* name) override;
    bool look(const std::string& objectName, const std::string& target);
    // Where a model of the dialog looks; false when the dialog gives it no target.
    bool aimTransform(int32_t objectId, Pose& out) override;

    // The phrase index: 1-based while playing, -1 new, -2 finished, -100 closing requested.
    int32_t playState() const { return phrase_; }
    bool isPushed() const { return (flags_ & kPushed) != 0; }
    uint32_t flags() const { return flags_; }
    void setKeepCamera(bool on) { flags_ = on ? flags_ | kKeepCamera : flags_ & ~kKeepCamera; }
    const std::string& label() const { return label_; }
    const std::string& dataName() const { return dataName_; }
    DialogRecord* record() const { return record_; }
    DialogAliasTable& aliases() { return aliases_; }
    DialogPhrasePlayer& player() { return player_; }
    std::array<std::string, DIALOG_EVENT_COUNT> handlers;

    // Posts the event with (name) or (name, folder, voice), or logs it as skipped.
    void postEvent(DialogEvent event, const char* folder = nullptr, const char* voice = nullptr);

private:
    friend class DialogPhrasePlayer;
    bool nextPhrase(bool skip, const FrameTimeStep& step);
    void finish(const FrameTimeStep& step);
    const DialogLabel* ownLabel(const FrameTimeStep& step);
    bool executeByType(DialogCommand& command, uint32_t object, const FrameTimeStep& step, bool stopping);
    bool executeVoice(DialogCommand& command, uint32_t object, bool stopping);
    bool executeSound(DialogCommand& command, uint32_t object, bool stopping);
    // Folder and voice of the command's voice name; false (logged) without a backslash.
    void voiceName(const DialogCommand& command, std::string& folder, std::string& voice) const;

    DialogHost* host_;
    std::string dataName_;
    std::string label_;
    std::string fullName_;
    DialogRecord* record_;
    Scene* scene_;
    DialogPhrasePlayer player_{*this};
    int32_t phrase_ = -1;
    uint32_t flags_ = 0;
    DialogAliasTable aliases_;
};

} // namespace qm

#pragma once

#include "script/ScriptRef.h"
#include "script/ScriptReferable.h"
#include "script/ScriptVariableRef.h"

#include <cstdint>
#include <string>

namespace qm {

class ScriptHost;
class ScriptVariable;
class StillFrameData;
class StillFrameDataItem;

// The game's one text-entry box (script class "UnicodeEdit", global "unicode_edit"): edits
// the UTF-16 text of a script variable shown on an image, with a caret sign, copy and
// paste; Enter stores, Escape restores, and both call the script back. The caret, every
// edit and the length limits count characters: a surrogate pair is one. Typed characters
// come from the window, editing keys from the overlay's key hook. The image is found by
// handle at every step (its name stays for messages), as is the variable. Game-loop thread
// only.
class UnicodeInputBox : public ScriptReferable<UnicodeInputBox> {
public:
    static constexpr const char* kClassName = "UnicodeEdit";
    static constexpr int32_t kTextLimit = 1023;
    static constexpr char16_t kCaret = u'|';

    explicit UnicodeInputBox(StillFrameData& overlay);
    ~UnicodeInputBox();
    UnicodeInputBox(const UnicodeInputBox&) = delete;
    UnicodeInputBox& operator=(const UnicodeInputBox&) = delete;

    // The box typed characters go to; none before one is built.
    static UnicodeInputBox* active() { return active_; }
    // The window's character path: the active box's onChar.
    static bool typed(char32_t character) { return active_ && active_->onChar(character); }

    bool edit(StillFrameDataItem* image, ScriptVariable* variable, bool startEmpty);
    void apply();
    void cancel();
    bool onKey(int32_t key, bool pressed);
    // Control characters, surrogate units and values beyond U+10FFFF are not typed.
    bool onChar(char32_t character);
    void refresh(const std::u16string& text);
    // A scene release or overlay clear: editing ends as by Escape, quietly when the image is gone.
    void abandon();

    void caretLeft();
    void caretRight();
    void caretHome();
    void caretEnd();
    void deleteForward();
    void deleteBackward();
    void copy();
    void paste();

    bool enabled() const { return enabled_; }
    const std::u16string& text() const { return text_; }
    // In characters.
    int32_t caret() const { return caret_; }
    const std::string& imageName() const { return imageName_; }

    int32_t maxLength = -1;
    std::string font = "console";
    std::string onFinish;
    std::string onValidateText;

private:
    StillFrameDataItem* image(const char* message);
    // Ends editing when the image is gone: the name cleared, the box off.
    void lost(const char* message);
    void show(const std::u16string& text);
    bool validate();
    int32_t length() const;
    // The unit offset of the caret's character.
    size_t caretOffset() const;
    void noteModifier(int32_t key, bool pressed);

    static UnicodeInputBox* active_;

    StillFrameData& overlay_;
    std::string imageName_;
    ScriptRef<StillFrameDataItem> image_;
    std::u16string text_;
    std::u16string saved_;
    ScriptVariableRef variable_;
    int32_t caret_ = 0;
    bool enabled_ = false;
    bool control_[2] = {false, false};
    bool shift_[2] = {false, false};
};

} // namespace qm

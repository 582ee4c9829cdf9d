/*
 * Runs one text edit at a time on a script variable and the image that shows it. edit() takes
 * handles to both and turns the box on; typed characters and editing keys then change the text and
 * caret and go through refresh(), which cuts the text to the limit and passes it to show(). While
 * editing, the variable holds the text with the caret sign in it, so apply() and cancel() write it
 * once more without the sign. A box whose image handle no longer resolves turns itself off.
 */
#include "ui/UnicodeInputBox.h"

#include "core/log/Log.h"
#include "platform/os/Clipboard.h"
#include "script/ScriptHost.h"
#include "script/ScriptStringArgs.h"
#include "script/ScriptVariable.h"
#include "ui/NamedHandler.h"
#include "ui/StillFrameData.h"
#include "ui/Utf16Text.h"

#include <algorithm>

namespace qm {

namespace {

// Engine key codes the box reacts to.
constexpr int32_t kFirstMouseButton = 6, kLastMouseButton = 9;
constexpr int32_t kKeyC = 59, kKeyV = 78, kEsc = 102, kLeftArrow = 120, kRightArrow = 121, kInsert = 123,
                  kDelete = 124, kHome = 125, kEnd = 126, kReturn = 133, kBackspace = 134;
constexpr int32_t kLControl = 135, kLShift = 137, kRControl = 139, kRShift = 141;

constexpr const char* kGoneOnRefresh =
    "Unicode Input Box pointed to deleted sf [%s]. Exit from input box before releasing";
constexpr const char* kGone = "Unicode Input Box pointed to deleted sf [%s]. Exit from UnicodeInputBox before releasing";
constexpr const char* kGoneOnCancel = "Input Box pointed to deleted sf [%s]. Exit from input box before releasing";

// The text's first characters, a surrogate pair kept whole.
std::u16string firstCharacters(std::u16string_view text, int32_t count)
{
    // A negative count gives an empty text, a count past the end the whole text.
    return std::u16string(text.substr(0, utf16Offset(text, size_t(std::max(count, 0)))));
}

} // namespace

UnicodeInputBox* UnicodeInputBox::active_ = nullptr;

UnicodeInputBox::UnicodeInputBox(StillFrameData& overlay) : overlay_(overlay)
{
    active_ = this;
}

UnicodeInputBox::~UnicodeInputBox()
{
    // A box built later has taken active_ over, and that pointer must survive the end of an
    // earlier box.
    if (active_ == this)
        active_ = nullptr;
}

bool UnicodeInputBox::edit(StillFrameDataItem* target, ScriptVariable* variable, bool startEmpty)
{
    // A running edit is kept: the new target and variable are ignored, and the caller still gets
    // true.
    if (enabled_)
        return true;
    variable_ = {};
    if (!variable || !target) {
        if (ScriptHost* scripts = overlay_.scriptHost())
            scripts->traceCall();
        return Log::error(variable ? "Unicode Input box receive a NULL ptr to stillframe."
                                   : "Unicode Input box receive a NULL ptr to destination variable.");
    }
    variable_ = ScriptVariableRef(variable);
    imageName_ = target->name();
    image_ = ScriptRef<StillFrameDataItem>(target);
    text_.clear();
    if (!startEmpty)
        text_ = firstCharacters(variable->toWideText(), kTextLimit);
    // Taken before refresh() cuts the text to maxLength, so cancel() can give back up to
    // kTextLimit characters even when maxLength is smaller.
    saved_ = text_;
    caret_ = length();
    // Must come before refresh(), which draws the caret sign only for an enabled box.
    enabled_ = true;
    refresh(text_);
    return true;
}

StillFrameDataItem* UnicodeInputBox::image(const char* message)
{
    // Ending an edit clears the name, so an ended box finds no image even while the handle still
    // resolves.
    StillFrameDataItem* found = imageName_.empty() ? nullptr : image_.get();
    if (!found)
        lost(message);
    return found;
}

// A box whose image is gone would take every key for the rest of the run: it stops.
void UnicodeInputBox::lost(const char* message)
{
    Log::error(message, imageName_.c_str());
    imageName_.clear();
    enabled_ = false;
}

void UnicodeInputBox::refresh(const std::u16string& text)
{
    if (maxLength < 0 || maxLength > kTextLimit)
        maxLength = kTextLimit;
    text_ = firstCharacters(text, maxLength);
    if (!image(kGoneOnRefresh))
        return;
    if (!enabled_) {
        show(text_);
        return;
    }
    // The sign goes into a copy and text_ stays free of it: "abc" with caret 1 is shown as "a|bc"
    // while length() remains 3.
    std::u16string shown = text_;
    if (caret_ > length())
        caret_ = length() - 1;
    if (caret_ < 0)
        caret_ = 0;
    else
        shown.insert(caretOffset(), 1, kCaret);
    show(shown);
}

int32_t UnicodeInputBox::length() const
{
    return int32_t(utf16Characters(text_));
}

size_t UnicodeInputBox::caretOffset() const
{
    return utf16Offset(text_, size_t(std::max(caret_, 0)));
}

// The variable takes the text and the image shows it in its own font and size.
void UnicodeInputBox::show(const std::u16string& text)
{
    ScriptVariable* variable = variable_.get();
    if (!variable) {
        Log::error("Unicode Input Box pointed to NULL variable");
        return;
    }
    variable->setWideString(text);
    StillFrameDataItem::setTextFromVariableKeepFont(nullptr, image_.get(), variable, -1.0f);
}

bool UnicodeInputBox::onChar(char32_t character)
{
    if (!enabled_ || character < 32 || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        return false;
    const int32_t limit = maxLength < 0 || maxLength > kTextLimit ? kTextLimit : maxLength;
    std::u16string text = text_;
    // With maxLength 5, a character typed at caret 3 goes in and the caret moves to 4; at caret 4
    // nothing is inserted, yet the character counts as handled. An insertion that makes the text
    // longer than the limit loses its last character in refresh().
    if (caret_ + 1 < limit) {
        text.insert(caretOffset(), utf16Encode(character));
        ++caret_;
    } else {
        caret_ = std::max(0, limit - 1);
    }
    refresh(text);
    return true;
}

void UnicodeInputBox::noteModifier(int32_t key, bool pressed)
{
    // Left is kept at index 0 and right at index 1, so letting go of one key leaves the other in
    // force.
    if (key == kLControl || key == kRControl)
        control_[key == kRControl] = pressed;
    if (key == kLShift || key == kRShift)
        shift_[key == kRShift] = pressed;
}

bool UnicodeInputBox::onKey(int32_t key, bool pressed)
{
    // Noted even while the box is off, so a Ctrl or Shift already held when editing starts is
    // known.
    noteModifier(key, pressed);
    if (!enabled_)
        return false;
    // Mouse buttons are left to the caller; while editing, every other key counts as handled,
    // releases and unknown codes included.
    if (key >= kFirstMouseButton && key <= kLastMouseButton)
        return false;
    if (!pressed)
        return true;
    const bool control = control_[0] || control_[1];
    const bool shift = shift_[0] || shift_[1];
    if (control && (key == kKeyC || key == kInsert))
        copy();
    else if ((control && key == kKeyV) || (shift && key == kInsert))
        paste();
    else {
        switch (key) {
        case kEsc: cancel(); break;
        case kLeftArrow: caretLeft(); break;
        case kRightArrow: caretRight(); break;
        case kDelete: deleteForward(); break;
        case kHome: caretHome(); break;
        case kEnd: caretEnd(); break;
        case kReturn: apply(); break;
        case kBackspace: deleteBackward(); break;
        default: break;
        }
    }
    return true;
}

void UnicodeInputBox::caretLeft()
{
    if (caret_ > 0)
        --caret_;
    refresh(text_);
}

void UnicodeInputBox::caretRight()
{
    if (caret_ < length())
        ++caret_;
    refresh(text_);
}

void UnicodeInputBox::caretHome()
{
    caret_ = 0;
    refresh(text_);
}

void UnicodeInputBox::caretEnd()
{
    caret_ = length();
    refresh(text_);
}

// The character at the caret goes, both units of a surrogate pair.
void UnicodeInputBox::deleteForward()
{
    std::u16string text = text_;
    if (!text.empty() && caret_ >= 0 && caret_ < length()) {
        // The caret counts characters but erase() counts units, so utf16Next() moves end past one
        // whole character.
        size_t end = caretOffset();
        utf16Next(text, end);
        text.erase(caretOffset(), end - caretOffset());
    }
    refresh(text);
}

void UnicodeInputBox::deleteBackward()
{
    // Stepping back first puts the caret on the character before it, which deleteForward() then
    // removes.
    if (!text_.empty() && caret_ > 0 && caret_ <= length()) {
        --caret_;
        deleteForward();
        return;
    }
    refresh(text_);
}

void UnicodeInputBox::copy()
{
    if (!image(kGone))
        return;
    os::setClipboardUnicode(text_);
}

void UnicodeInputBox::paste()
{
    std::u16string pasted;
    if (!os::getClipboardUnicode(pasted) || pasted.empty())
        return;
    // The clipboard text replaces the whole text instead of going in at the caret.
    caret_ = int32_t(utf16Characters(pasted));
    refresh(pasted);
    caret_ = std::min(caret_, length());
    refresh(text_);
}

bool UnicodeInputBox::validate()
{
    if (onValidateText.empty())
        return true;
    ScriptHost* scripts = overlay_.scriptHost();
    // Without a script host a named check cannot run, which counts as a refusal.
    if (scripts && scripts->callNow("UnicodeEdit", ScriptStringArgs::fromName(onValidateText)))
        return true;
    Log::info("Script validation failed for current Unicode Edit text value");
    return false;
}

void UnicodeInputBox::apply()
{
    // A refusal leaves the box enabled with its text, so editing goes on.
    if (!validate())
        return;
    StillFrameDataItem* target = image(kGone);
    if (!target)
        return;
    ScriptVariable* variable = variable_.get();
    if (!variable) {
        Log::error("Unicode Input Box pointed to NULL variable");
        imageName_.clear();
        enabled_ = false;
        return;
    }
    variable->setWideString(text_);
    StillFrameDataItem::setTextFromVariableKeepFont(nullptr, target, variable, -1.0f);
    imageName_.clear();
    if (!enabled_)
        return;
    // Off before the call, so the onFinish handler can start a new edit; edit() returns early on
    // an enabled box.
    enabled_ = false;
    callNamedHandler(onFinish.c_str(), overlay_.scriptHost(), nullptr);
    Log::systemInfo("Edit finished");
}

void UnicodeInputBox::cancel()
{
    StillFrameDataItem* target = image(kGoneOnCancel);
    if (!target)
        return;
    if (ScriptVariable* variable = variable_.get()) {
        variable->setWideString(saved_);
        StillFrameDataItem::setTextFromVariableKeepFont(nullptr, target, variable, -1.0f);
    }
    const bool editing = enabled_;
    enabled_ = false;
    imageName_.clear();
    if (editing) {
        Log::systemInfo("Unicode Edit canceled");
        callNamedHandler(onFinish.c_str(), overlay_.scriptHost(), nullptr);
    }
}

// No script is called: the scene or overlay it would answer to is going.
void UnicodeInputBox::abandon()
{
    if (!enabled_)
        return;
    // The image is neither looked up nor redrawn; only the variable gets its saved text back.
    if (ScriptVariable* variable = variable_.get())
        variable->setWideString(saved_);
    enabled_ = false;
    imageName_.clear();
    Log::systemInfo("Unicode Edit canceled");
}

} // namespace qm

/*
 * Plays a parsed input file into a scripted input system. setUp applies the set-up lines and
 * checks the joystick indexes, and must return true before play, because send indexes joysticks_
 * unchecked. InputDeviceSet looks for devices only in create, so setUp belongs before
 * InputManager::init. Typed text is converted from UTF-8 to UTF-16 for the text sink.
 */
#include "input/InputScriptPlayer.h"

#include "platform/input/scripted/ScriptedInput.h"

namespace qm {

namespace {

using Kind = InputScript::Kind;

// The length of the sequence a lead byte opens and its payload bits; 0 for a bad lead.
int sequenceLength(unsigned char lead, char32_t& bits)
{
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    // C0 and C1 could only open overlong forms of ASCII, so they count as bad leads.
    if (lead >= 0xC2 && lead < 0xE0) {
        bits = lead & 0x1F;
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        bits = lead & 0x0F;
        return 3;
    }
    if (lead >= 0xF0 && lead < 0xF5) {
        bits = lead & 0x07;
        return 4;
    }
    return 0;
}

bool validScalar(char32_t c, int length)
{
    // Indexed by sequence length: a smaller value is an overlong form. E0 80 80 decodes to 0,
    // below 0x800, and is refused.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return c >= kSmallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(char16_t(c));
        return;
    }
    // For U+1F600 the rest is 0xF600: the high ten bits give D83D, the low ten DE00.
    c -= 0x10000;
    out.push_back(char16_t(0xD800 + (c >> 10)));
    out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
}

} // namespace

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const int length = sequenceLength((unsigned char)text[i], c);
        int taken = 1;
        // The length test keeps the loop from reading past the end; a sequence cut off there
        // yields U+FFFD and advances one byte.
        bool ok = length > 0 && i + size_t(length) <= text.size();
        for (int k = 1; ok && k < length; ++k, ++taken) {
            const unsigned char next = (unsigned char)text[i + size_t(k)];
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (ok && validScalar(c, length)) {
            appendUtf16(out, c);
            i += size_t(length);
        } else {
            out.push_back(u'\uFFFD');
            i += size_t(ok ? length : taken);
        }
    }
    return out;
}

InputScriptPlayer::InputScriptPlayer(input::ScriptedInput& system, InputScript script)
    : system_(system), script_(std::move(script))
{
}

bool InputScriptPlayer::setUp(std::string& error)
{
    for (const InputScript::Entry& e : script_.init) {
        // The order of the attach lines gives the joystick index the events use, from 0.
        if (e.kind == Kind::AttachJoystick)
            joysticks_.push_back(system_.attachJoystick(e.text, uint32_t(e.a), uint32_t(e.b), uint32_t(e.c)));
        else
            system_.detach(e.kind == Kind::DetachKeyboard ? input::ScriptedInput::keyboard()
                                                          : input::ScriptedInput::mouse());
    }
    for (const InputScript::Entry& e : script_.events) {
        if (e.kind == Kind::JoystickButton && size_t(e.a) >= joysticks_.size()) {
            error = "line " + std::to_string(e.line) + ": no joystick " + std::to_string(e.a);
            return false;
        }
    }
    return true;
}

void InputScriptPlayer::play(uint32_t frame)
{
    // The events are sorted by frame, so next_ only moves forward; with <= an event whose frame
    // was passed over is still sent.
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame)
        send(script_.events[next_++]);
}

void InputScriptPlayer::send(const InputScript::Entry& e)
{
    switch (e.kind) {
    case Kind::Key:
        if (e.on)
            system_.keyDown(uint8_t(e.a));
        else
            system_.keyUp(uint8_t(e.a));
        break;
    case Kind::MouseMove: system_.mouseMove(e.a, e.b); break;
    case Kind::MouseButton: system_.mouseButton(uint32_t(e.a), e.on); break;
    case Kind::Wheel: system_.mouseWheel(e.a); break;
    case Kind::JoystickButton: system_.joystickButton(joysticks_[size_t(e.a)], uint32_t(e.b), e.on); break;
    case Kind::Text:
        // Without a sink the text is dropped.
        if (textSink_)
            textSink_(utf8ToUtf16(e.text));
        break;
    case Kind::Focus: system_.setFocus(e.on); break;
    // Attach and detach entries are stored in init, which setUp handles.
    default: break;
    }
}

} // namespace qm

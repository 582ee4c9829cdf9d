/*
 * Reads camera command text one shot at a time with a single position that moves forward through
 * the text. Each helper consumes its token and then the blanks after it, so the next one can look
 * straight at the coming character. Errors are logged with a caret and thrown as Failure, which
 * parseShot catches and turns into false. Callers run atEnd() before each parseShot(), because it
 * skips the blanks in front of a shot that parseShot does not expect.
 */
#include "camera/CameraCommandParser.h"

#include "core/log/Log.h"
#include "core/text/Numbers.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace qm {

namespace {

// Degrees to radians as the stored commands have always had it.
constexpr float kDegrees = 0.017452778f;
// Heights, distances, zoom and pan are written in hundredths of the stored unit: "z150" is stored
// as 1.5.
constexpr float kHundredths = 0.01f;
constexpr float kDefaultShake = 20.0f;
constexpr size_t kCaretLimit = 2047;
constexpr const char* kDefaultBone = "bip01 head";

// A tab is not a blank: between modifiers it ends the shot with an error.
bool isBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    // The cast matters: std::isdigit is undefined for negative values, which a plain char above
    // 127 can have.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

bool CameraCommandParser::atEnd()
{
    skipBlanks();
    return eol();
}

void CameraCommandParser::skipBlanks()
{
    while (!eol() && isBlank(text_[pos_]))
        ++pos_;
}

// For tokens inside a shot, where the closing "]" must still follow, so reaching the end of the
// text is an error. The "]" itself does not come through here and may be the last character.
void CameraCommandParser::afterToken()
{
    skipBlanks();
    if (eol())
        fail("Unexpected EOL");
}

// A number starts with a digit, or a minus directly before one. A leading point does not count,
// since in front of a camera name it clears the follow flag; timing() accepts it on its own
// account.
bool CameraCommandParser::numberAhead() const
{
    const char c = peek();
    if (isDigit(c))
        return true;
    return c == '-' && pos_ + 1 < text_.size() && isDigit(text_[pos_ + 1]);
}

float CameraCommandParser::number()
{
    if (eol())
        fail("Unexpected EOL: Await for float");
    const size_t begin = pos_;
    if (peek() == '-')
        ++pos_;
    while (!eol() && (isDigit(text_[pos_]) || text_[pos_] == '.'))
        ++pos_;
    const std::string_view digits = text_.substr(begin, pos_ - begin);
    // A number is always followed by more of the shot, so one that runs to the end of the text is
    // an error.
    if (eol())
        fail("Unexpected EOL: Await for float end");
    // parseFloat would also take a comma as the point; here a comma separates values.
    if (std::count(digits.begin(), digits.end(), '.') > 1)
        return kNoNumber;
    return parseFloat(digits);
}

std::string CameraCommandParser::word()
{
    if (eol())
        fail("Unexpected EOL at %i: Await for text", int(pos_));
    const size_t begin = pos_;
    // A space, a colon or "]" ends a word and is left for the caller. The word is empty when one
    // of them comes at once.
    while (!eol() && text_[pos_] != ' ' && text_[pos_] != ':' && text_[pos_] != ']')
        ++pos_;
    if (eol())
        fail("Unexpected EOL : Await for text end");
    return std::string(text_.substr(begin, pos_ - begin));
}

void CameraCommandParser::copyName(char* destination, const std::string& text)
{
    // Clearing the whole field first ends the name with a zero and keeps stale bytes out of the
    // stream, which stores all 128. Longer names are cut to 127 characters.
    std::memset(destination, 0, CameraCommand::kNameSize);
    std::memcpy(destination, text.data(), std::min(text.size(), size_t(CameraCommand::kNameSize - 1)));
}

// Reads timing, "[", hold, name and modifiers up to "]". For "b 2:0.5[3 cam1 *hero:150 z50]" the
// cut is set, blend is 2, coefficient 0.5, hold 3, the target is hero with height 1.5 and zoom is
// 0.5. On failure the command is left half filled and must be dropped.
bool CameraCommandParser::parseShot(CameraCommand& command)
{
    command = CameraCommand{};
    try {
        timing(command);
        if (peek() != '[')
            fail("Await for '[' symbol");
    } catch (const Failure&) {
        return false;
    }
    try {
        ++pos_;
        afterToken();
        // Following is the default and must be set before name(), where a "." clears it.
        command.flags |= CameraCommand::kFollow;
        // A number right after "[" is taken as the hold time, so a camera name cannot start with a
        // digit unless "!" or "." precedes it.
        if (numberAhead()) {
            command.hold = number();
            afterToken();
        }
        name(command);
        while (modifier(command)) {
        }
        return true;
    } catch (const Failure&) {
        // Adds a second message at the end of the text for errors inside the brackets; those
        // before "[" log only their own.
        report("Expected end of camera position word '['", text_.size());
        return false;
    }
}

void CameraCommandParser::timing(CameraCommand& command)
{
    if (peek() == 'b') {
        command.cut = 1;
        command.timed = 1;
        ++pos_;
        afterToken();
    }
    // Without a number blend stays 0 and coefficient 1, and timed is set only if "b" or a blend
    // was written.
    if (numberAhead() || peek() == '.') {
        command.timed = 1;
        command.blend = number();
        afterToken();
        if (peek() == ':') {
            ++pos_;
            afterToken();
            command.coefficient = number();
            afterToken();
        }
    }
}

void CameraCommandParser::name(CameraCommand& command)
{
    // The order is fixed: "!" comes before ".", and after a "." a "!" would become part of the
    // name.
    if (peek() == '!') {
        command.flags |= CameraCommand::kPlayerCameras;
        ++pos_;
    }
    if (peek() == '.') {
        command.flags &= uint8_t(~CameraCommand::kFollow);
        ++pos_;
    }
    copyName(command.name, word());
    afterToken();
}

// One modifier or the closing "]"; false once the shot is closed.
bool CameraCommandParser::modifier(CameraCommand& command)
{
    const char c = peek();
    if (c == ']') {
        ++pos_;
        return false;
    }
    if (c < '$' || c > 'z')
        fail("Unexpected symbol");
    switch (c) {
    case '$': effect(command); break;
    case '*':
        once(command, CameraCommand::kTarget, "Camera target already defined");
        link(command.target, false);
        break;
    case '@':
        once(command, CameraCommand::kCentre, "Camera rotation center already defined");
        link(command.centre, true);
        break;
    case 'r':
        once(command, CameraCommand::kRotation, "Camera rotation already defined");
        pair(command.yaw, command.pitch, kDegrees);
        break;
    case 't':
        once(command, CameraCommand::kTwist, "Camera twist already defined");
        // A bare letter is allowed: the flag is set and the value stays zero.
        command.twist = numberAhead() ? number() * kDegrees : 0.0f;
        afterToken();
        break;
    case 'z':
        once(command, CameraCommand::kZoom, "Camera zoom  already defined");
        command.zoom = numberAhead() ? number() * kHundredths : 0.0f;
        afterToken();
        break;
    case 'p':
        once(command, CameraCommand::kPan, "Camera pan already defined");
        pair(command.panX, command.panY, kHundredths);
        break;
    default: fail("Unexpected symbol");
    }
    return true;
}

// The modifier's letter, once per shot.
void CameraCommandParser::once(CameraCommand& command, uint8_t flag, const char* repeated)
{
    // Checked before the position moves, so the caret points at the repeated letter.
    if (command.has(flag))
        fail("%s", repeated);
    command.flags |= flag;
    ++pos_;
    afterToken();
}

void CameraCommandParser::effect(CameraCommand& command)
{
    ++pos_;
    afterToken();
    const char axis = peek();
    if (axis != 'x' && axis != 'y' && axis != 'z')
        fail("Unknown effect type");
    ++pos_;
    afterToken();
    // The letters x, y, z give 0, 1, 2, which also picks the bit in shakeAxes: "$y10,2" fills
    // shake[1] with about 0.1745 radians and second 2, and sets bit value 2. Writing the same axis
    // again replaces the earlier shake.
    const int index = axis - 'x';
    CameraCommand::Shake shake{kDefaultShake * kDegrees, 1.0f};
    if (numberAhead()) {
        shake.amplitude = number() * kDegrees;
        afterToken();
    }
    if (peek() == ',') {
        ++pos_;
        afterToken();
        shake.second = number();
        afterToken();
    }
    command.shake[index] = shake;
    command.shakeAxes |= 1u << index;
}

// An object with a height or a bone after ":"; numberAlone: a bare number is a distance in
// front of the camera.
void CameraCommandParser::link(CameraLink& link, bool numberAlone)
{
    link = CameraLink{};
    // Only a centre takes this path: "@200" is a point 2.0 in front of the camera, while "*200"
    // names an object called 200.
    if (numberAlone && numberAhead()) {
        link.value = number() * kHundredths;
        afterToken();
        return;
    }
    copyName(link.object, word());
    afterToken();
    if (peek() != ':') {
        // A bare name links to the head bone. To use the object's own position, write a height, as
        // in "hero:0", which leaves the bone empty.
        copyName(link.bone, kDefaultBone);
        return;
    }
    ++pos_;
    afterToken();
    if (numberAhead()) {
        link.value = number() * kHundredths;
    } else {
        copyName(link.bone, word());
        link.value = 1e-8f * kHundredths;
    }
    afterToken();
}

// Either value may be left out and is then zero: "p150,-50" gives 1.5 and -0.5 at a scale of 0.01,
// and "p,-50" sets only the second.
void CameraCommandParser::pair(float& first, float& second, float scale)
{
    first = second = 0.0f;
    if (numberAhead()) {
        first = number() * scale;
        afterToken();
    }
    if (peek() == ',') {
        ++pos_;
        afterToken();
        second = number() * scale;
        afterToken();
    }
}

// Logs at the current position and never returns, so callers need no return after it. Messages
// beyond 511 characters are cut.
void CameraCommandParser::fail(const char* format, ...)
{
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    report(message, pos_);
    throw Failure{};
}

// The message, the whole text, and a caret under the position (the last character at the end).
void CameraCommandParser::report(const std::string& message, size_t position) const
{
    Log::error("%s", message.c_str());
    Log::info("%.*s", int(text_.size()), text_.data());
    if (position >= text_.size() && !text_.empty())
        position = text_.size() - 1;
    // Keeps the caret line within 2047 characters, the caret included; an error further on is
    // marked at that limit.
    position = std::min(position, kCaretLimit - 1);
    const std::string caret = std::string(position, ' ') + "^";
    Log::info("%s", caret.c_str());
}

} // namespace qm

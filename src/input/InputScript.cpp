/*
 * Parses an input file into set-up entries and timed events. parseInputScript cuts the text into
 * lines and each line into words, then hands it to initLine or eventLine, which fill one Entry or
 * refuse the line. The words are views into the line, so quoted texts can be cut from the original
 * characters by position. The first bad line ends the parse with its number in the error.
 */
#include "input/InputScript.h"

#include "input/KeyCodes.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace qm {

namespace {

using Kind = InputScript::Kind;
using Entry = InputScript::Entry;

// Splits at blanks and tabs. No returned word is empty, so callers may look at its first
// character; a blank line gives an empty list.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > i)
            out.push_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

// The whole word must be a number within low and high: "12x", "+5" and overflowing values are
// refused, and out then keeps its old value.
template <class T>
bool number(std::string_view word, T& out, T low = std::numeric_limits<T>::min(),
            T high = std::numeric_limits<T>::max())
{
    T value{};
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool lowerEquals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Key names match the keyboard table without regard to ASCII case; the entry's offset is the scan
// code.
bool scanCode(std::string_view name, int32_t& out)
{
    for (const KeyTableEntry& entry : keyboardKeyTable()) {
        if (lowerEquals(name, entry.name)) {
            out = int32_t(entry.offset);
            return true;
        }
    }
    return false;
}

bool upDown(std::string_view word, bool& down)
{
    if (word != "down" && word != "up")
        return false;
    down = word == "down";
    return true;
}

// A quoted text at the start of rest, with \" \\ and \n escapes; rest keeps what follows
// the closing quote. Any other escape is refused, named in `fault`.
bool quotedPrefix(std::string_view& rest, std::string& out, std::string& fault)
{
    if (rest.empty() || rest.front() != '"')
        return false;
    out.clear();
    for (size_t i = 1; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '"') {
            rest.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            // A backslash as the last character has nothing to escape. No fault is set, so the
            // error quotes the line as unreadable.
            if (++i == rest.size())
                return false;
            // Only n changes its meaning; a quote or a backslash stands for itself, and any other
            // character fails the test below.
            c = rest[i] == 'n' ? '\n' : rest[i];
            if (c != '\n' && c != '"' && c != '\\') {
                fault = std::string("unknown escape \\") + rest[i];
                return false;
            }
        }
        out.push_back(c);
    }
    return false;
}

// The quoted rest of a text line: nothing but blanks after the closing quote.
bool quoted(std::string_view rest, std::string& out, std::string& fault)
{
    return quotedPrefix(rest, out, fault) && words(rest).empty();
}

// A device name: a quoted text read as text lines are, or one bare word. rest moves past it.
bool deviceName(std::string_view& rest, std::string& out, std::string& fault)
{
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '"')
        return quotedPrefix(rest, out, fault);
    const std::vector<std::string_view> w = words(rest);
    if (w.empty())
        return false;
    out = std::string(w[0]);
    // The word is a view into rest, so the pointer difference is the number of characters to skip,
    // leading blanks included.
    rest = rest.substr(size_t(w[0].data() + w[0].size() - rest.data()));
    return true;
}

bool initLine(std::string_view line, const std::vector<std::string_view>& w, Entry& e, std::string& fault)
{
    if (w.size() == 3 && w[1] == "detach" && (w[2] == "keyboard" || w[2] == "mouse")) {
        e.kind = w[2] == "keyboard" ? Kind::DetachKeyboard : Kind::DetachMouse;
        return true;
    }
    // Only a lower bound can be checked here: a quoted name with blanks counts as several words.
    // The three numbers are counted once the name has been taken off.
    if (w.size() < 4 || w[1] != "joystick" || w[2] != "attach")
        return false;
    e.kind = Kind::AttachJoystick;
    std::string_view rest = line.substr(size_t(w[2].data() + w[2].size() - line.data()));
    if (!deviceName(rest, e.text, fault))
        return false;
    const std::vector<std::string_view> numbers = words(rest);
    if (numbers.size() != 3)
        return false;
    int32_t type = 0;
    const std::string_view typeWord = numbers[0];
    // from_chars does not accept the 0x prefix, so it is skipped and the digits are read in base
    // 16: "0x1F" gives 31. A minus sign after the prefix would still parse, hence the test for a
    // negative type.
    const bool hex = typeWord.size() > 2 && typeWord[0] == '0' && (typeWord[1] == 'x' || typeWord[1] == 'X');
    if (hex) {
        const auto [end, ec] = std::from_chars(typeWord.data() + 2, typeWord.data() + typeWord.size(), type, 16);
        if (ec != std::errc() || end != typeWord.data() + typeWord.size() || type < 0)
            return false;
    } else if (!number(typeWord, type, 0)) {
        return false;
    }
    e.a = type;
    return number(numbers[1], e.b, 0, 8) && number(numbers[2], e.c, 0, 32);
}

bool eventLine(std::string_view line, const std::vector<std::string_view>& w, Entry& e, std::string& fault)
{
    // The frame is unsigned, so a negative one is refused.
    if (w.size() < 2 || !number(w[0], e.frame))
        return false;
    const std::string_view what = w[1];
    if (what == "key" && w.size() == 4) {
        e.kind = Kind::Key;
        return upDown(w[2], e.on) && scanCode(w[3], e.a);
    }
    if (what == "mouse" && w.size() == 5 && w[2] == "move") {
        e.kind = Kind::MouseMove;
        return number(w[3], e.a) && number(w[4], e.b);
    }
    if (what == "mouse" && w.size() == 5 && w[2] == "button") {
        e.kind = Kind::MouseButton;
        return number(w[3], e.a, 0, 4) && upDown(w[4], e.on);
    }
    if (what == "wheel" && w.size() == 3) {
        e.kind = Kind::Wheel;
        return number(w[2], e.a);
    }
    if (what == "joystick" && w.size() == 6 && w[3] == "button") {
        e.kind = Kind::JoystickButton;
        // The index is only range-checked here; InputScriptPlayer::setUp compares it with the
        // joysticks attached.
        return number(w[2], e.a, 0, 1023) && number(w[4], e.b, 0, 31) && upDown(w[5], e.on);
    }
    if (what == "text" && w.size() >= 3) {
        e.kind = Kind::Text;
        // Cut from the line rather than joined from the words, which would lose blanks: "a  b"
        // keeps both of its blanks.
        return quoted(line.substr(size_t(w[2].data() - line.data())), e.text, fault);
    }
    if (what == "focus" && w.size() == 3 && (w[2] == "lost" || w[2] == "gained")) {
        e.kind = Kind::Focus;
        e.on = w[2] == "gained";
        return true;
    }
    return false;
}

} // namespace

// On failure out holds the entries read before the bad line, so use it only when the result is
// true.
bool parseInputScript(std::string_view text, InputScript& out, std::string& error)
{
    out = {};
    // An editor's byte-order mark before the first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    uint32_t number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines count too, so the number in an error is the one an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string_view> w = words(line);
        if (w.empty() || w[0].front() == '#')
            continue;
        Entry e;
        e.line = number;
        const bool isInit = w[0] == "init";
        std::string fault;
        const bool ok = isInit ? initLine(line, w, e, fault) : eventLine(line, w, e, fault);
        // A well-formed set-up line is also refused once an event has been read; ok then tells the
        // two errors apart.
        if (!ok || (isInit && !out.events.empty())) {
            const std::string quotedLine = "\"" + std::string(line) + "\"";
            error = "line " + std::to_string(number) + ": " +
                    (ok ? "set-up lines come before the events"
                        : fault.empty() ? "cannot read " + quotedLine : fault + " in " + quotedLine);
            return false;
        }
        (isInit ? out.init : out.events).push_back(std::move(e));
    }
    // Events may stand in any frame order in the file. The sort must be stable: a key down and up
    // in the same frame would otherwise be free to swap.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
    return true;
}

} // namespace qm

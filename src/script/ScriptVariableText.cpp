/*
 * Turns the readable text into child nodes under a given variable, one line at a time. parse keeps
 * a stack of open arrays whose back receives each new node, while the helpers cut the name off the
 * line and convert the rest to a typed value. The first bad line stops the parse, and fail records
 * its number with the reason.
 */
#include "script/ScriptVariableText.h"

#include "platform/os/Cp1251.h"
#include "script/ScriptVariable.h"

#include <cstdlib>
#include <vector>

namespace qm {
namespace {

std::string_view trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A quoted text starting at text[0] == '"'; the rest after the closing quote goes to rest.
bool unquote(std::string_view text, std::string& out, std::string_view& rest)
{
    out.clear();
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            rest = text.substr(i + 1);
            return true;
        }
        // A backslash takes the next character as it is, except for n and t, so an escaped quote
        // does not end the text. Without a closing quote the function returns false.
        if (c == '\\' && i + 1 < text.size()) {
            c = text[++i];
            c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        out += c;
    }
    return false;
}

bool takeName(std::string_view& line, std::string& name)
{
    if (!line.empty() && line[0] == '"') {
        std::string_view rest;
        if (!unquote(line, name, rest))
            return false;
        line = trim(rest);
        return true;
    }
    const size_t end = line.find_first_of(" \t={}");
    name = std::string(line.substr(0, end));
    // The stop character stays in the line, since parse decides by it: speed=1.5 leaves =1.5, and
    // items{ leaves the brace.
    line = end == std::string_view::npos ? std::string_view() : trim(line.substr(end));
    return !name.empty();
}

bool parseNumber(std::string_view text, float& value)
{
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtof(copy.c_str(), &end);
    // The number must fill the whole text, so 1.5x is refused, and so is 1.5 # note: a comment
    // needs its own line.
    return !copy.empty() && end == copy.c_str() + copy.size();
}

bool parseValue(std::string_view text, ScriptVariable& node)
{
    std::string quoted;
    std::string_view rest;
    const bool wide = text.size() > 1 && text[0] == 'L' && text[1] == '"';
    // An unclosed quote falls through to the checks below, none of which accepts it, so it still
    // ends as an error.
    if ((wide || (!text.empty() && text[0] == '"')) && unquote(text.substr(wide ? 1 : 0), quoted, rest)) {
        if (!trim(rest).empty())
            return false;
        if (wide)
            node.setWideString(os::utf8ToUtf16(quoted));
        else
            node.setString(os::utf8ToCp1251(quoted));
        return true;
    }
    float number = 0.0f;
    if (text == "true" || text == "false")
        node.setBoolean(text == "true");
    else if (text == "empty")
        node.setType(SVT_EMPTY);
    else if (parseNumber(text, number))
        node.setNumber(number);
    else
        return false;
    return true;
}

} // namespace

bool ScriptVariableText::fail(const std::string& what)
{
    error_ = "line " + std::to_string(lineNumber_) + ": " + what;
    return false;
}

bool ScriptVariableText::parse(std::string_view text, ScriptVariable& into)
{
    std::vector<ScriptVariable*> open{&into};
    lineNumber_ = 0;
    while (!text.empty() || lineNumber_ == 0) {
        ++lineNumber_;
        const size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "}") {
            // The bottom entry is the caller's node, which no brace opened, so it must not be
            // popped.
            if (open.size() == 1)
                return fail("'}' without an open array");
            open.pop_back();
            continue;
        }
        if (line.substr(0, 8) == "@attach ") {
            attachPath_ = std::string(trim(line.substr(8)));
            hasAttach_ = true;
            continue;
        }
        std::string_view rest = line;
        std::string name;
        if (!takeName(rest, name))
            return fail("expected a name");
        // The limit counts bytes after conversion: a Cyrillic letter takes two bytes in UTF-8 but
        // one in CP1251.
        if (os::utf8ToCp1251(name).size() > ScriptVariable::kNameLimit)
            return fail("name longer than 63 bytes");
        // The node is added before its value is checked, so a failed parse leaves it and the
        // earlier ones under the caller's node.
        ScriptVariable& node = open.back()->addChild(os::utf8ToCp1251(name));
        if (rest == "{" || rest == "table {") {
            node.setType(rest == "{" ? SVT_ARRAY : SVT_2D_ARRAY);
            open.push_back(&node);
        } else if (rest.empty() || rest[0] != '=' || !parseValue(trim(rest.substr(1)), node)) {
            return fail("expected '= value', '{' or 'table {' after the name");
        }
    }
    return open.size() == 1 || fail("missing '}'");
}

} // namespace qm

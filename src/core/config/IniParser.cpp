/*
 * Turns configuration lines into categories and variables of the store. Each line is skipped,
 * opens a category or assigns a variable in the current category, so order matters. An anchor
 * remembers the last line that was dealt with as a definition, and the comment lines after it go
 * to the next one. The lock flag decides whether values already locked may be replaced and whether
 * new ones become locked.
 */
#include "core/config/IniParser.h"

#include "core/config/IniFile.h"
#include "core/log/Log.h"

#include <optional>

namespace qm {
namespace {

constexpr size_t kMaxLineText = 1023;
constexpr std::string_view kBlanks = "\t\n\r ";

std::string_view skipBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// A value between double quotes, where a doubled quote stands for one quote (so that
// every value the writer quotes reads back whole). Nothing when the closing quote is missing.
std::optional<std::string> quotedValue(std::string_view text)
{
    std::string value;
    // Starts past the opening quote, which the caller has already checked.
    size_t start = 1;
    for (;;) {
        const size_t quote = text.find('"', start);
        if (quote == std::string_view::npos)
            return std::nullopt;
        value.append(text.substr(start, quote - start));
        // A quote not followed by another one closes the value, and the rest of the line is
        // ignored: "a""b" x gives a"b.
        if (quote + 1 >= text.size() || text[quote + 1] != '"')
            return value;
        value += '"';
        start = quote + 2;
    }
}

} // namespace

void IniParser::parse(const std::vector<std::string>& lines)
{
    // The lines are borrowed for the length of this call. Category and anchor are not reset here,
    // so each file needs a fresh parser.
    lines_ = &lines;
    for (size_t i = 0; i < lines.size(); ++i)
        parseLine(int(i));
}

void IniParser::parseLine(int index)
{
    const std::string_view body = skipBlanks((*lines_)[size_t(index)]);
    if (body.empty() || body[0] == ';')
        return;
    if (body[0] == '[')
        categoryLine(index, body);
    else
        variableLine(index, body);
}

void IniParser::categoryLine(int index, std::string_view body)
{
    const std::string_view rest = body.substr(1, kMaxLineText);
    const size_t close = rest.find(']');
    category_ = rest.substr(0, close);
    if (close == std::string_view::npos) {
        // The text after "[" stays the current category, as it always did.
        report("INI file error: invalid category line %i:\"%s\"", index);
        return;
    }
    file_.category(category_).setFileComment(commentLinesBefore(index));
    anchor_ = index;
}

void IniParser::variableLine(int index, std::string_view body)
{
    if (category_.empty()) {
        report("INI file error: expected category before line %i:\"%s\"", index);
        return;
    }
    const size_t equals = body.substr(0, kMaxLineText).find('=');
    if (equals == std::string_view::npos) {
        report("INI file error: expected variable value operator '='  at line %i:\"%s\"", index);
        return;
    }
    std::string_view name = body.substr(0, equals);
    // For a name of blanks only, find_last_not_of gives npos, and adding 1 wraps to 0, which
    // leaves an empty name.
    name = name.substr(0, name.find_last_not_of("\t ") + 1);
    IniVariable& variable = file_.category(category_).variable(name);
    const bool wasLocked = variable.locked();
    // An unlocked read leaves a locked value alone, yet the anchor still moves; otherwise the
    // comments above this line would go to the next variable.
    if (wasLocked && !lock_) {
        anchor_ = index;
        return;
    }
    const std::string_view start = skipBlanks(body.substr(equals + 1));
    std::string value;
    if (!start.empty() && start[0] == '"') {
        std::optional<std::string> quoted = quotedValue(start);
        if (!quoted) {
            report("INI file error: expected variable value end braced [\"] at line %i:\"%s\"", index);
            return;
        }
        value = std::move(*quoted);
    } else {
        // Without quotes the value ends at the first blank, so "size = 10 20" stores 10.
        value = start.substr(0, start.find_first_of("\t "));
    }
    variable.assignFromFile(std::string_view(value).substr(0, kMaxLineText), lock_);
    // A variable locked by an earlier read keeps its comment even when this read replaces its
    // value.
    if (!wasLocked)
        variable.takeFileComment(commentLinesBefore(index));
    anchor_ = index;
}

std::string IniParser::commentLinesBefore(int index) const
{
    std::string comment;
    for (int i = anchor_ + 1; i < index; ++i) {
        const std::string_view body = skipBlanks((*lines_)[size_t(i)]);
        if (!body.empty() && body[0] == ';') {
            comment.append(body);
            comment += '\n';
        }
    }
    return comment;
}

void IniParser::report(const char* message, int index) const
{
    Log::error(message, index, (*lines_)[size_t(index)].c_str());
}

} // namespace qm

/*
 * Holds one setting as text and converts it on each access. The typed setters all end in
 * setString(), which enforces the lock and the ban on line breaks, while the getters fall back to
 * the caller's default when there is no value. The parser enters through assignFromFile() and
 * takeFileComment(), and write() produces text in the form the parser reads.
 */
#include "core/config/IniVariable.h"

#include "core/config/IniComment.h"
#include "core/stream/DataStream.h"
#include "core/text/FixedText.h"
#include "core/text/Numbers.h"

#include <algorithm>
#include <cstdarg>

namespace qm {
namespace {

constexpr size_t kBoolTextSize = 128;
constexpr size_t kEnumValueSize = 1024;

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Quotes a value that would not read back whole without them; quotes inside are doubled.
std::string valueText(const std::string& value)
{
    // The parser ends an unquoted value at a blank and takes a leading quote as an opening one, so
    // both cases need quoting: a "b" is written as "a ""b""". A quote further inside a value
    // without blanks needs none.
    if (value.find_first_of(" \t") == std::string::npos && value[0] != '"')
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

} // namespace

bool IniVariable::getBool(bool& out, bool defaultValue) const
{
    if (!hasValue()) {
        out = defaultValue;
        return out;
    }
    // Case doesn't matter. Any text other than these three words counts as false; the default
    // applies only when there is no value.
    const std::string text = lowerAscii(fixedText(value_, kBoolTextSize));
    out = text == "yes" || text == "true" || text == "on";
    return out;
}

int IniVariable::getEnum(int& out, int defaultIndex, std::span<const char* const> names) const
{
    out = defaultIndex;
    const bool defaultNamed = defaultIndex >= 0 && size_t(defaultIndex) < names.size() && names[size_t(defaultIndex)];
    if (!hasValue() && !defaultNamed) // nothing to compare: the default stands
        return out;
    // Without a value the default's own name is looked up, so if the list holds that name twice,
    // the lower index is returned.
    const std::string_view given = hasValue() ? std::string_view(value_) : names[size_t(defaultIndex)];
    const std::string wanted = lowerAscii(fixedText(given, kEnumValueSize));
    for (size_t i = 0; i < names.size(); ++i) {
        // Null entries are skipped but still count in the index: for low, null, high the value
        // "HIGH" gives 2.
        if (names[i] && lowerAscii(fixedText(names[i])) == wanted) {
            out = int(i);
            return out;
        }
    }
    Log::error("Invalid enum value in INI variable [%s]: %s", name_.c_str(), std::string(given).c_str());
    return out;
}

int32_t IniVariable::getInt(int32_t defaultValue) const
{
    return hasValue() ? parseInt(value_) : defaultValue;
}

float IniVariable::getFloat(float defaultValue) const
{
    return hasValue() ? parseFloat(value_) : defaultValue;
}

// A line break cannot be written back: it would end the line and start another one.
void IniVariable::setString(std::string_view text)
{
    // A locked value ignores every setter silently.
    if (locked_)
        return;
    text = text.substr(0, text.find('\0'));
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        Log::error("INI variable [%s]: a value with a line break is refused", name_.c_str());
        return;
    }
    value_ = text;
}

void IniVariable::setBool(bool flag)
{
    setString(flag ? "YES" : "NO");
}

void IniVariable::setInt(int32_t value)
{
    setString(std::to_string(value));
}

void IniVariable::setFloat(double value)
{
    setString(formatFixed(value, 2));
}

void IniVariable::setComment(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    comment_ = formatIniComment(format, args);
    va_end(args);
}

void IniVariable::prependComment(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string comment = formatIniComment(format, args);
    va_end(args);
    // Leading line feeds of the old comment are dropped so that no gap splits the two. When
    // nothing else is left, find gives npos, and std::min brings it down to the size, since substr
    // would throw beyond it.
    comment_ = comment + comment_.substr(std::min(comment_.find_first_not_of('\n'), comment_.size()));
}

void IniVariable::appendComment(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    comment_ += formatIniComment(format, args);
    va_end(args);
}

int32_t IniVariable::write(DataStream& stream, size_t width) const
{
    if (!hasValue())
        return 0;
    std::string text;
    if (!comment_.empty())
        text = "\n" + comment_;
    text += name_;
    // Pads the name so that the equals signs of a category line up: width 10 and a name of 4 add
    // six blanks.
    text.append(width > name_.size() ? width - name_.size() : 0, ' ');
    text += " = " + valueText(value_) + "\n";
    const int32_t written = stream.write(text.data(), int32_t(text.size()));
    return written == int32_t(text.size()) ? written : -1;
}

void IniVariable::assignFromFile(std::string_view value, bool lock)
{
    // The lock is lifted for the assignment, as setString() would otherwise refuse to replace a
    // value locked by an earlier read. It is set again even if the new text was refused.
    if (lock)
        locked_ = false;
    setString(value);
    if (lock)
        locked_ = true;
}

void IniVariable::takeFileComment(std::string_view fileComment)
{
    comment_ = mergeFileComment(fileComment, comment_);
}

} // namespace qm

/*
 * Collects a record's strings, each cut to a length limit, and formats them as a call for display.
 */
#include "script/ScriptStringArgs.h"

#include <algorithm>
#include <cstring>

namespace qm {

ScriptStringArgs::ScriptStringArgs(std::string_view name, std::string_view first, std::string_view second)
{
    add(name);
    add(first);
    add(second);
}

void ScriptStringArgs::addMore(std::string_view text)
{
    // substr takes a shorter text whole, so only the excess is dropped.
    more_.emplace_back(text.substr(0, kTextLimit));
    ++count_;
}

void ScriptStringArgs::clear()
{
    more_.clear();
    count_ = 0;
}

std::string ScriptStringArgs::description() const
{
    std::vector<std::string_view> strings(count_);
    for (size_t i = 0; i < count_; ++i)
        strings[i] = string(i);
    return describe(strings.data(), strings.size());
}

std::string ScriptStringArgs::describe(const std::string_view* strings, size_t count)
{
    if (count == 0)
        return "NULL";
    // The first string is the name: "move", "a", "b" gives move('a', 'b'); and "move" alone gives
    // move();.
    std::string text = std::string(strings[0]) + "(";
    for (size_t i = 1; i < count; ++i) {
        if (i > 1)
            text += ", ";
        text += "'";
        text += strings[i];
        text += "'";
    }
    return text + ");";
}

} // namespace qm

#include "script/ScriptStringArgs.h"

namespace qm {

ScriptStringArgs::ScriptStringArgs(std::string_view name, std::string_view first, std::string_view second)
{
    strings_.reserve(3);
    add(name);
    add(first);
    add(second);
}

std::string ScriptStringArgs::description() const
{
    if (strings_.empty())
        return "NULL";
    std::string text = strings_[0] + "(";
    for (size_t i = 1; i < strings_.size(); ++i) {
        if (i > 1)
            text += ", ";
        text += "'" + strings_[i] + "'";
    }
    return text + ");";
}

} // namespace qm

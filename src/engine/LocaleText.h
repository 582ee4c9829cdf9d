#pragma once

#include <optional>
#include <string>

namespace qm {

class ScriptLocales;

// A localised text by dotted path; none when the variable is absent. Without a
// loaded locales store it logs "\n\nCan't find script variable [locales.<path>]".
std::optional<std::u16string> localeText(const ScriptLocales* locales, const char* path);

} // namespace qm

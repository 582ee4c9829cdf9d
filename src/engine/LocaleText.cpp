/*
 * Turns a dotted path into wide text from the locales tree, testing the path first so that only a
 * missing tree is logged here.
 */
#include "engine/LocaleText.h"

#include "core/log/Log.h"
#include "script/ScriptLocales.h"

namespace qm {

std::optional<std::u16string> localeText(const ScriptLocales* locales, const char* path)
{
    ScriptVariable* root = locales ? locales->tree() : nullptr;
    if (!root) {
        Log::error("\n\nCan't find script variable [%s.%s]", "locales", path);
        return std::nullopt;
    }
    if (!root->test(path))
        return std::nullopt;
    return root->get(path)->toWideText();
}

} // namespace qm

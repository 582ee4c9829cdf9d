#pragma once

#include "script/ScriptVariableTemplate.h"

namespace qm {

// The localised variables: texts of the current language.
class ScriptLocales : public ScriptVariableTemplate {
public:
    explicit ScriptLocales(FilePackageDBData& database) : ScriptVariableTemplate(database, 1) {}
    int32_t sourceFolder() override { return 34; }
    const char* description() override { return "Game locales variables data"; }
    const char* packageMask() override { return "loc"; }
    const char* singleFileName() override { return "locale"; }
};

} // namespace qm

#pragma once

#include "script/ScriptVariableTemplate.h"

namespace qm {

// The localised variables: texts of the current language.
class ScriptLocales : public ScriptVariableTemplate {
public:
    ScriptLocales() : ScriptVariableTemplate(1) {}
    int32_t sourceFolder() const override { return 34; }
    const char* description() const override { return "Game locales variables data"; }
    const char* packageMask() const override { return "loc"; }
    const char* singleFileName() const override { return "locale"; }
};

} // namespace qm

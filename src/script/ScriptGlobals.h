#pragma once

#include "script/ScriptVariableTemplate.h"

namespace qm {

// The global variables: settings and state the scripts share; saved when changed.
class ScriptGlobals : public ScriptVariableTemplate {
public:
    explicit ScriptGlobals(FilePackageDBData& database) : ScriptVariableTemplate(database, 0) {}
    int32_t sourceFolder() override { return 33; }
    const char* description() override { return "Game global variables data"; }
    const char* packageMask() override { return "var"; }
    const char* singleFileName() override { return "globals"; }
};

} // namespace qm

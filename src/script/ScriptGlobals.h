#pragma once

#include "script/ScriptVariableTemplate.h"

namespace qm {

// The global variables: settings and state the scripts share; saved when changed.
class ScriptGlobals : public ScriptVariableTemplate {
public:
    ScriptGlobals() : ScriptVariableTemplate(0) {}
    int32_t sourceFolder() const override { return 33; }
    const char* description() const override { return "Game global variables data"; }
    const char* packageMask() const override { return "var"; }
    const char* singleFileName() const override { return "globals"; }
};

} // namespace qm

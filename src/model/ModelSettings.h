#pragma once

#include <string>

namespace qm {

class IniFile;

// The debug model name, read at start from debug/debug_model_name.
const std::string& debugModelName();
void readDebugModelName(IniFile& config);

} // namespace qm

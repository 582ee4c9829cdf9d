#pragma once

#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace qm::test {

// Text files in a test's folder, and the data tools of the build run there; a tool's
// output goes to out.txt beside its files.
inline void writeText(const TempFolder& folder, const std::string& name, const std::string& text)
{
    std::ofstream(folder.native(name)) << text;
}

inline std::string readText(const TempFolder& folder, const std::string& name)
{
    std::ifstream in(folder.native(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline int runTool(const TempFolder& folder, const char* name, const std::string& arguments)
{
    const std::string command =
        "cd '" + folder.native() + "' && '" QM_BINARY_DIR "/bin/" + name + "' " + arguments + " > out.txt 2>&1";
    return std::system(command.c_str());
}

} // namespace qm::test

#pragma once

#include "platform/os/CrashSignals.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

// The crash report written into the log for the first crash of a run.
class CrashReport {
public:
    // Where the report finds the executable's full path (the path table's entry).
    static void setExecutablePath(std::function<std::string()> source);

    static void write(const os::CrashInfo& info, const char* context);
    static void dumpRegisters(const os::CrashInfo& info);
};

// The name of a Windows exception code; "Exception[%08X]" for codes without one.
std::string exceptionName(uint32_t code);

} // namespace qm

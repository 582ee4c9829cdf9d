#include "core/crash/CrashReport.h"

#include "core/log/Log.h"
#include "core/log/LogPaths.h"
#include "platform/os/BuildInfo.h"

#include <string>

namespace qm {
namespace {

struct NamedCode {
    uint32_t code;
    const char* name;
};

constexpr NamedCode kExceptionNames[] = {
    {0xC0000005, "Access violation"},   {0x80000003, "Breakpoint"},     {0xC000001D, "Illegal instruction"},
    {0xC000008E, "Flt divide by zero"}, {0xC000008F, "Inexact result"}, {0xC0000090, "Invalid Operation"},
    {0xC0000091, "Overflow"},           {0xC0000092, "Stack Check"},    {0xC0000093, "floating point"},
    {0xC0000094, "Int divide by zero"}, {0xC00000FD, "Stack overflow"},
};

// Never destroyed: the static engine object clears it from its destructor, which runs
// after function-local statics built later than it are gone.
std::function<std::string()>& executableSource()
{
    static auto* source = new std::function<std::string()>();
    return *source;
}

} // namespace

std::string exceptionName(uint32_t code)
{
    for (const NamedCode& named : kExceptionNames)
        if (named.code == code)
            return named.name;
    return formatText("Exception[%08X]", code);
}

void CrashReport::setExecutablePath(std::function<std::string()> source)
{
    executableSource() = std::move(source);
}

void CrashReport::write(const os::CrashInfo& info, const char* context)
{
    Log::info("%s", ""); // a blank record
    Log::info("%s", std::string(82, '-').c_str());
    Log::systemError("%s", context);
    // The reader looks for the file on this system: its real path, not the engine's form.
    const std::string executable = executableSource() ? nativePathsIn(executableSource()()) : std::string();
    Log::systemError("Executable: [%s]", executable.c_str());
    if (const auto built = os::buildTime())
        Log::systemError("Build from: [%s]", os::ctimeText(*built).c_str());
    else
        Log::systemError("Invalid window time value");
    Log::systemError("Fatal exception: [%s] at %llx", exceptionName(info.code).c_str(),
                     (unsigned long long)info.address);
    // A C++ exception leaves no processor context to show.
    if (info.hasContext && !os::debuggerAttached())
        dumpRegisters(info);
    Log::current().flush(true);
}

// The 32-bit report's register names, with 64-bit values and stack words.
void CrashReport::dumpRegisters(const os::CrashInfo& info)
{
    const std::pair<const char*, uint64_t> registers[] = {
        {"edi", info.rdi}, {"esi", info.rsi}, {"ebx", info.rbx}, {"edx", info.rdx},       {"ecx", info.rcx},
        {"eax", info.rax}, {"ebp", info.rbp}, {"esp", info.rsp}, {"eflags", info.eflags},
    };
    for (const auto& [name, value] : registers)
        Log::info("%s: %016llX", name, (unsigned long long)value);
    Log::info("[esp]:");
    for (int i = 0; i < os::CrashInfo::kStackWords; ++i)
        Log::info("\t%016llX:\t%016llX", (unsigned long long)(info.rsp + uint64_t(i) * 8),
                  (unsigned long long)info.stack[i]);
}

} // namespace qm

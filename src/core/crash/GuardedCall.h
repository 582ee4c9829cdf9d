#pragma once

#include "core/crash/CrashReport.h"
#include "platform/os/CrashSignals.h"

#include <type_traits>

namespace qm {

// Runs an operation inside a guarded frame named by its context text. The first
// crash of the run is reported in the log and abandons the operation: the result
// is then the fallback. Later crashes pass to the system.
template <class Operation, class Result = std::invoke_result_t<Operation&>>
Result guardedCall(const char* context, Operation&& operation, Result fallback)
{
    Result result = fallback;
    os::CrashInfo info;
    if (!os::runGuarded([&] { result = operation(); }, info)) {
        CrashReport::write(info, context);
        return fallback;
    }
    return result;
}

// The same for operations without a result; answers whether it ran to its end.
template <class Operation>
bool guardedRun(const char* context, Operation&& operation)
{
    os::CrashInfo info;
    if (os::runGuarded(operation, info))
        return true;
    CrashReport::write(info, context);
    return false;
}

} // namespace qm

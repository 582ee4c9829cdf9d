/*
 * Passes SDK errors and asserts on to the engine log, putting an empty string in place of a null
 * text because the %s formats need a valid pointer. Only the warning code is logged as a warning;
 * other codes, known or not, are logged as errors.
 */
#include "physics/PhysicsErrorReporter.h"

#include "core/log/Log.h"
#include "platform/physics/Constants.h"

namespace qm {

const char* PhysicsErrorReporter::codeName(std::int32_t code)
{
    switch (code) {
    case phys::ErrInvalidParameter: return "invalid parameter";
    case phys::ErrInvalidOperation: return "invalid operation";
    case phys::ErrOutOfMemory: return "out of memory";
    case phys::ErrInfo: return "info";
    case phys::ErrWarning: return "warning";
    default: return "unknown PhysX SDK error";
    }
}

void PhysicsErrorReporter::reportError(std::int32_t code, const char* message, const char*, int)
{
    const char* text = message ? message : "";
    if (code == phys::ErrWarning)
        Log::warning("PhysX SDK Error: [%s]: [%s]\n", codeName(code), text);
    else
        Log::error("PhysX SDK Error: [%s]: [%s]\n", codeName(code), text);
}

PhysicsErrorReporter::AssertResponse PhysicsErrorReporter::reportAssertViolation(const char* message,
                                                                                const char* file, int line)
{
    const char* text = message ? message : "";
    Log::error("access violation : [%s] ([%s] line %i)", text, file ? file : "", line);
    // Logged before asking, so the message is out whatever the answer. The test is needed because
    // calling an empty std::function throws.
    return askUser_ ? askUser_(text) : AssertResponse::Continue;
}

} // namespace qm

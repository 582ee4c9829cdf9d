#pragma once

#include <cstdint>

namespace qm::os {

// Windows exception codes: the crash report names faults by them.
enum ExceptionCode : uint32_t {
    kAccessViolation = 0xC0000005,
    kInPageError = 0xC0000006,
    kMisalignment = 0x80000002,
    kBreakpoint = 0x80000003,
    kIllegalInstruction = 0xC000001D,
    kArrayBoundsExceeded = 0xC000008C,
    kFloatDivideByZero = 0xC000008E,
    kFloatInexactResult = 0xC000008F,
    kFloatInvalidOperation = 0xC0000090,
    kFloatOverflow = 0xC0000091,
    kFloatUnderflow = 0xC0000093,
    kIntDivideByZero = 0xC0000094,
    kIntOverflow = 0xC0000095,
    kStackOverflow = 0xC00000FD,
    kCppException = 0xE06D7363,
};

// What a fault (or a C++ exception) left behind for the report.
struct CrashInfo {
    uint32_t code = 0;
    uint64_t address = 0; // the faulting instruction
    bool hasContext = false; // registers and stack words were captured
    uint64_t rdi = 0, rsi = 0, rbx = 0, rdx = 0, rcx = 0, rax = 0, rbp = 0, rsp = 0, eflags = 0;
    static constexpr int kStackWords = 16;
    uint64_t stack[kStackWords] = {}; // from rsp upward
};

// Guarded frames. Faults (segmentation and bus faults, arithmetic, illegal
// instruction, trap) raised by the program's own instructions are caught by signal
// handlers on an alternate stack, and C++ exceptions by the frame itself; the same
// signals sent by a process are passed to the system. Only the first crash of the process is taken:
// the innermost guarded frame of the faulting thread abandons its body and
// answers false. Every later crash is passed to the system (the process dies),
// and a later C++ exception goes on unwinding.
// Thread safety: any thread may run guarded frames; the first-crash flag is shared.
bool runGuardedCall(void (*body)(void*), void* context, CrashInfo& info);

template <class Body>
bool runGuarded(Body&& body, CrashInfo& info)
{
    auto call = [&body] { body(); };
    return runGuardedCall([](void* p) { (*static_cast<decltype(call)*>(p))(); }, &call, info);
}

// Whether the first crash of the process was taken.
bool crashTaken();
// Takes the first crash; false when one was taken before. Async-signal-safe.
bool takeCrash();
// Tests only: lets the next crash be taken again.
void resetCrashTakenForTests();

bool debuggerAttached();

} // namespace qm::os

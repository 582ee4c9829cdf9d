/*
 * Runs a function so that the first crash inside it ends in a filled CrashInfo and a false result
 * instead of the end of the process. runGuardedCall links a frame into a per-thread chain and sets
 * a jump point. On a fault onCrashSignal fills the innermost frame's info and jumps back there,
 * while C++ exceptions are caught in runGuardedCall itself. Both ways compete for one process-wide
 * flag through takeCrash, and the loser goes on to the previous handler or the outer catch.
 */
#include "platform/os/CrashSignals.h"

#include <signal.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace qm::os {
namespace {

// Lives on the stack of runGuardedCall, so it must be unlinked from t_innermost on each way out.
struct GuardFrame {
    sigjmp_buf jump;
    GuardFrame* outer = nullptr;
    CrashInfo* info = nullptr;
};

thread_local GuardFrame* t_innermost = nullptr;
std::atomic<bool> g_crashTaken{false};

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
// Runs parallel to kSignals: entry i is what handled kSignals[i] before installHandlers.
struct sigaction g_previous[std::size(kSignals)];
constexpr size_t kAltStackSize = 64 * 1024;
constexpr uint64_t kStackOverflowReach = 64 * 1024;

uint32_t fpeCode(int code)
{
    switch (code) {
    case FPE_INTDIV: return kIntDivideByZero;
    case FPE_INTOVF: return kIntOverflow;
    case FPE_FLTDIV: return kFloatDivideByZero;
    case FPE_FLTOVF: return kFloatOverflow;
    case FPE_FLTUND: return kFloatUnderflow;
    case FPE_FLTRES: return kFloatInexactResult;
    case FPE_FLTSUB: return kArrayBoundsExceeded;
    default: return kFloatInvalidOperation;
    }
}

uint32_t exceptionCode(int sig, const siginfo_t* si, uint64_t sp)
{
    switch (sig) {
    case SIGSEGV: {
        const auto address = uint64_t(reinterpret_cast<uintptr_t>(si->si_addr));
        // An overflowing stack faults close to the stack pointer. With sp at 0x70000000, a fault
        // at 0x6FFFFFF8 is 8 bytes away and counts as an overflow; one more than 64 KiB away is an
        // access violation.
        const bool nearStack = address + kStackOverflowReach >= sp && address <= sp + kStackOverflowReach;
        return nearStack && si->si_code > 0 ? kStackOverflow : kAccessViolation;
    }
    case SIGBUS: return si->si_code == BUS_ADRALN ? kMisalignment : kInPageError;
    case SIGFPE: return fpeCode(si->si_code);
    case SIGILL: return kIllegalInstruction;
    default: return kBreakpoint;
    }
}

// Reads stack words without faulting again when the stack pointer is bad.
void readStack(CrashInfo& info)
{
    iovec local{info.stack, sizeof info.stack};
    iovec remote{reinterpret_cast<void*>(uintptr_t(info.rsp)), sizeof info.stack};
    // Only a full read of the 128 bytes counts; after a short or refused one all the words are
    // zero.
    if (::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) != ssize_t(sizeof info.stack))
        std::memset(info.stack, 0, sizeof info.stack);
}

void capture(CrashInfo& info, int sig, const siginfo_t* si, const void* context)
{
    info = CrashInfo{};
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* r = uc->uc_mcontext.gregs;
    info.address = uint64_t(r[REG_RIP]);
    info.rdi = uint64_t(r[REG_RDI]);
    info.rsi = uint64_t(r[REG_RSI]);
    info.rbx = uint64_t(r[REG_RBX]);
    info.rdx = uint64_t(r[REG_RDX]);
    info.rcx = uint64_t(r[REG_RCX]);
    info.rax = uint64_t(r[REG_RAX]);
    info.rbp = uint64_t(r[REG_RBP]);
    info.rsp = uint64_t(r[REG_RSP]);
    info.eflags = uint64_t(r[REG_EFL]);
    info.hasContext = true;
    readStack(info);
#else
    (void)context;
    info.address = uint64_t(reinterpret_cast<uintptr_t>(si->si_addr));
#endif
    // Comes after the registers are copied, because a segmentation fault is judged by its distance
    // from rsp.
    info.code = exceptionCode(sig, si, info.rsp);
}

size_t signalIndex(int sig)
{
    for (size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == sig)
            return i;
    // Not reached from the handler, which is installed only for the listed signals.
    return 0;
}

// Hands the signal to whatever handled it before us (the system's default).
void passOn(int sig, const siginfo_t* si)
{
    ::sigaction(sig, &g_previous[signalIndex(sig)], nullptr);
    // A fault repeats when the instruction runs again; a sent signal or a trap does not.
    if (si->si_code <= 0 || sig == SIGTRAP)
        ::raise(sig);
}

// Only a fault the program raised itself (si_code > 0) is reported and resumed: a
// signal sent by kill() or raise() arrives at an arbitrary point, not at a faulting
// instruction of the guarded body.
void onCrashSignal(int sig, siginfo_t* si, void* context)
{
    GuardFrame* frame = t_innermost;
    // takeCrash comes last, so a sent signal or a fault outside a guarded frame does not use up
    // the flag.
    if (si->si_code > 0 && frame && takeCrash()) {
        capture(*frame->info, sig, si, context);
        siglongjmp(frame->jump, 1);
    }
    passOn(sig, si);
}

// A stack overflow leaves no room for the handler on the thread's own stack. The alternate stack
// belongs to one thread, so each thread that runs a guarded call needs its own; one already set is
// kept.
void ensureAltStack()
{
    thread_local std::unique_ptr<char[]> t_stack;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    t_stack = std::make_unique<char[]>(kAltStackSize);
    stack_t stack{};
    stack.ss_sp = t_stack.get();
    stack.ss_size = kAltStackSize;
    ::sigaltstack(&stack, nullptr);
}

void installHandlers()
{
    static std::once_flag once;
    // A second installation would store onCrashSignal itself in g_previous, and passOn would then
    // hand the signal back to it.
    std::call_once(once, [] {
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction action{};
            action.sa_sigaction = onCrashSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            ::sigaction(kSignals[i], &action, &g_previous[i]);
        }
    });
}

} // namespace

bool takeCrash()
{
    // The exchange is one atomic step, so when two threads crash at once exactly one sees the old
    // false.
    return !g_crashTaken.exchange(true);
}

bool crashTaken()
{
    return g_crashTaken.load();
}

void resetCrashTakenForTests()
{
    g_crashTaken.store(false);
}

bool runGuardedCall(void (*body)(void*), void* context, CrashInfo& info)
{
    installHandlers();
    ensureAltStack();
    GuardFrame frame;
    frame.outer = t_innermost;
    frame.info = &info;
    // The handler's siglongjmp arrives here with a nonzero value. The 1 saves the signal mask, and
    // restoring it unblocks the signal that was blocked while its handler ran.
    if (sigsetjmp(frame.jump, 1) != 0) {
        t_innermost = frame.outer;
        return false;
    }
    t_innermost = &frame;
    try {
        body(context);
    } catch (...) {
        // Unlinked before the rethrow, so that a fault during further unwinding cannot jump into
        // this finished frame.
        t_innermost = frame.outer;
        if (!takeCrash())
            throw;
        info = CrashInfo{};
        info.code = kCppException;
        return false;
    }
    t_innermost = frame.outer;
    return true;
}

bool debuggerAttached()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "TracerPid: %ld", &tracer) == 1)
            break;
    std::fclose(status);
    return tracer != 0;
}

} // namespace qm::os

/*
 * Installs, queries, blocks and raises signals, going around the C library where it would refuse a
 * signal number. On x86-64 Linux with glibc, keptByTheLibrary picks the route for each signal: a
 * direct system call for a reserved one, the library for the others. Mask changes go straight to
 * the kernel there. Other platforms forward to the library throughout.
 */
#include "platform/terminal/kernel_signals.h"

#include <climits>

namespace {

int libraryHandler(int signo, void (*handler)(int), const sigset_t& mask, int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_mask = mask;
    sa.sa_flags = flags;
    return ::sigaction(signo, &sa, nullptr);
}

bool libraryIgnored(int signo) {
    struct sigaction old {};
    return ::sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

}  // namespace

#if defined(__linux__) && defined(__GLIBC__) && defined(__x86_64__)
#include <sys/syscall.h>
#include <unistd.h>

// The signal return the kernel sends a handler back through (SA_RESTORER):
// rt_sigreturn. Written as the bytes of mov $15, %rax; syscall, the form the
// C library's own has, by which debuggers and unwinders know a signal frame.
extern "C" void pipeheadSignalReturn();
asm(".pushsection .text\n"
    ".globl pipeheadSignalReturn\n"
    ".hidden pipeheadSignalReturn\n"
    ".type pipeheadSignalReturn, @function\n"
    "pipeheadSignalReturn:\n"
    "    .byte 0x48, 0xc7, 0xc0, 0x0f, 0x00, 0x00, 0x00\n"  // mov $15, %rax (rt_sigreturn)
    "    .byte 0x0f, 0x05\n"                                // syscall
    ".size pipeheadSignalReturn, .-pipeheadSignalReturn\n"
    ".popsection\n");

namespace {

// The kernel's struct sigaction on x86-64, and its signal set: 64 bits, the
// first word of glibc's sigset_t.
struct KernelAction {
    // The field order is the kernel's: flags and restorer come before the mask, unlike in glibc's
    // struct sigaction, so the two cannot be swapped.
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};
constexpr unsigned long kRestorerFlag = 0x04000000;  // SA_RESTORER
constexpr unsigned long kKernelSetBytes = sizeof(unsigned long);

// 32 up to glibc's SIGRTMIN.
bool keptByTheLibrary(int signo) { return signo >= 32 && signo < SIGRTMIN; }

}  // namespace

int libcSignals(int* out) {
    int n = 0;
    // With SIGRTMIN at 34 this stores 32 and 33 and returns 2; the limit of 8 matches the callers'
    // arrays.
    for (int signo = 32; signo < SIGRTMIN && n < 8; ++signo) out[n++] = signo;
    return n;
}

void addSignal(sigset_t& set, int signo) {
    if (!keptByTheLibrary(signo)) {
        sigaddset(&set, signo);
        return;
    }
    constexpr int kBits = sizeof(unsigned long) * CHAR_BIT;
    // Signal n is bit n - 1: 33 gives word 0, bit 32, so the shifted one must be a long.
    set.__val[(signo - 1) / kBits] |= 1UL << ((signo - 1) % kBits);
}

void fillSignals(sigset_t& set) {
    // This comes first, since it sets the whole set anew and leaves the reserved signals out; they
    // are added afterwards.
    sigfillset(&set);
    int kept[8];
    const int n = libcSignals(kept);
    for (int i = 0; i < n; ++i) addSignal(set, kept[i]);
}

int setSignalMask(int how, const sigset_t* set, sigset_t* old) {
    // Only 8 bytes are written by the kernel, so the rest of a larger sigset_t would stay
    // indeterminate.
    if (old) sigemptyset(old);  // the kernel fills its first word
    return static_cast<int>(::syscall(SYS_rt_sigprocmask, how, set, old, kKernelSetBytes));
}

int setSignalHandler(int signo, void (*handler)(int), const sigset_t& mask, int flags) {
    if (!keptByTheLibrary(signo)) return libraryHandler(signo, handler, mask, flags);
    // The restorer flag makes the kernel use the given return address; without it a handler could
    // not return properly.
    const KernelAction action{handler, static_cast<unsigned long>(flags) | kRestorerFlag, pipeheadSignalReturn,
                              mask.__val[0]};
    return static_cast<int>(::syscall(SYS_rt_sigaction, signo, &action, nullptr, kKernelSetBytes));
}

bool signalIgnored(int signo) {
    if (!keptByTheLibrary(signo)) return libraryIgnored(signo);
    KernelAction old{};
    return ::syscall(SYS_rt_sigaction, signo, nullptr, &old, kKernelSetBytes) == 0 && old.handler == SIG_IGN;
}

int raiseSignal(int signo) {
    if (!keptByTheLibrary(signo)) return ::raise(signo);
    // Aimed at the calling thread, as raise() is, rather than at the process as a whole.
    return static_cast<int>(::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), signo));
}

#else

int libcSignals(int*) { return 0; }

void addSignal(sigset_t& set, int signo) { sigaddset(&set, signo); }

void fillSignals(sigset_t& set) { sigfillset(&set); }

int setSignalMask(int how, const sigset_t* set, sigset_t* old) { return ::sigprocmask(how, set, old); }

int setSignalHandler(int signo, void (*handler)(int), const sigset_t& mask, int flags) {
    return libraryHandler(signo, handler, mask, flags);
}

bool signalIgnored(int signo) { return libraryIgnored(signo); }

int raiseSignal(int signo) { return ::raise(signo); }

#endif

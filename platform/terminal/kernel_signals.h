// The signal calls of the terminal's handlers, made so that they reach the
// two signals the C library keeps for itself.
//
// glibc keeps signals 32 and 33 (its SIGRTMIN is 34) for its threads (thread
// cancellation, set*id across threads, timers that start a thread) and
// refuses them to sigaction(), sigaddset(), sigfillset() and sigprocmask().
// It installs nothing for them in a program that starts no thread, so left
// alone, kill -32 or -33 ends the program by their default action with the
// terminal raw. The program has one thread and uses none of those, so where
// the system calls can be made directly (Linux with glibc on x86-64: the
// kernel's rt_sigaction, with a signal return of this file's own as
// SA_RESTORER, since the kernel needs one there, and rt_sigprocmask), these
// calls make them, and 32 and 33 are handled, blocked and given back to
// their default like every other signal. Everywhere else they are the C
// library's calls and the two stay out of reach (kReachesLibcSignals is
// false): there kill -32 and -33 still end the program with the terminal
// raw, as SIGKILL does.
//
// All are async-signal-safe (system calls, and bits set in a sigset_t).
#pragma once

#include <signal.h>

#if defined(__linux__) && defined(__GLIBC__) && defined(__x86_64__)
inline constexpr bool kReachesLibcSignals = true;
#else
inline constexpr bool kReachesLibcSignals = false;
#endif

// The signals the C library keeps that these calls reach (32 and 33 with
// glibc; none where kReachesLibcSignals is false), into `out` (room for 8).
// The number of them.
int libcSignals(int* out);

// sigaddset() and sigfillset(), the C library's signals included.
void addSignal(sigset_t& set, int signo);
void fillSignals(sigset_t& set);

// sigprocmask(), the C library's signals included.
int setSignalMask(int how, const sigset_t* set, sigset_t* old);

// sigaction() with a plain handler (or SIG_DFL, SIG_IGN): `mask` blocked
// while it runs, `flags` as sa_flags. 0, or -1 with errno set.
int setSignalHandler(int signo, void (*handler)(int), const sigset_t& mask, int flags);

// Whether the signal is ignored now (false when that cannot be told).
bool signalIgnored(int signo);

// raise() (which refuses the C library's signals too).
int raiseSignal(int signo);

// System calls of the programs the benchmarks run, counted by strace (which
// slows them down: these runs give counts, never times).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// strace attached to every thread of a running process, from the
// constructor's return (it waits until strace has attached) to finish().
class SyscallCounter {
public:
    explicit SyscallCounter(pid_t pid);
    ~SyscallCounter();
    SyscallCounter(const SyscallCounter&) = delete;
    SyscallCounter& operator=(const SyscallCounter&) = delete;

    // Detaches; the number of system calls every thread made meanwhile.
    long finish();

private:
    pid_t strace_ = -1;
    std::string summary_;  // the file strace writes its table to
};

// The command line that runs `program` under strace, logging its write
// calls (of every thread) to `log`.
std::vector<std::string> tracingWrites(const std::string& program, const std::string& log);
// The write calls in such a log.
long writeCallsIn(const std::string& log);

/*
 * Counts system calls with strace, in two ways. SyscallCounter attaches to a running process, and
 * finish() stops strace and takes the total from its summary table. For a program started under
 * strace, tracingWrites() gives the arguments and writeCallsIn() counts the write calls in the log
 * afterwards.
 */
#include "bench/syscall_count.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

constexpr const char* kStrace = "/usr/bin/strace";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "pipehead_pty_bench: %s\n", what.c_str());
    std::exit(1);
}

std::string temporaryPath(const char* stem) {
    std::string path = std::string("/tmp/") + stem + "-XXXXXX";
    // mkstemp() fills in the X's in place and creates the file, which reserves the name; strace
    // later opens it by that name.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) fail("no temporary file");
    ::close(fd);
    return path;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads strace's messages until one says it has attached.
void waitUntilAttached(int messages) {
    std::string seen;
    char buf[256];
    // The whole text so far is searched, as the word may be split between two reads.
    while (seen.find("attached") == std::string::npos) {
        const ssize_t n = ::read(messages, buf, sizeof buf);
        if (n <= 0) fail("strace did not attach: " + seen);
        seen.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

SyscallCounter::SyscallCounter(pid_t pid) : summary_(temporaryPath("pipehead-strace")) {
    int messages[2];
    if (::pipe2(messages, O_CLOEXEC) != 0) fail("no pipe for strace");
    const std::string target = std::to_string(pid);
    strace_ = ::fork();
    if (strace_ == 0) {
        ::dup2(messages[1], STDERR_FILENO);
        ::execl(kStrace, kStrace, "-f", "-c", "-o", summary_.c_str(), "-p", target.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(messages[1]);
    // The constructor returns only once strace is attached, so calls made after it are counted.
    // With the parent's write end closed, a strace that fails to start gives end of file here, not
    // an endless wait.
    waitUntilAttached(messages[0]);
    ::close(messages[0]);
}

SyscallCounter::~SyscallCounter() {
    if (strace_ > 0) finish();
    ::unlink(summary_.c_str());
}

// The table's last line: "100.00 seconds usecs/call calls [errors] total".
long SyscallCounter::finish() {
    ::kill(strace_, SIGINT);
    int status = 0;
    ::waitpid(strace_, &status, 0);
    // Tells the destructor that strace has already been stopped.
    strace_ = -1;
    const std::string table = fileText(summary_);
    std::smatch m;
    // Skips the seconds and usecs/call columns and captures the calls; the errors column may be
    // empty. Both "100.00 0.000120 3 42 5 total" and "100.00 0.000120 3 42 total" give 42.
    if (!std::regex_search(table, m, std::regex(R"(100\.00\s+\S+\s+\S+\s+(\d+)\s+(\d+\s+)?total)")))
        fail("no total in strace's table:\n" + table);
    return std::stol(m[1]);
}

std::vector<std::string> tracingWrites(const std::string& program, const std::string& log) {
    // The program stands last, because strace takes what follows it as the program's own
    // arguments.
    return {"-f", "-qq", "-e", "trace=write,writev,pwrite64,pwritev,pwritev2", "-o", log, program};
}

long writeCallsIn(const std::string& log) {
    // One line per call; a call another thread cut into is split into an
    // "<unfinished ...>" line and a "resumed" one, counted once.
    std::istringstream lines(fileText(log));
    long calls = 0;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, std::regex(R"(^(\d+\s+)?(write|writev|pwrite64|pwritev2?)\()"))) ++calls;
    return calls;
}

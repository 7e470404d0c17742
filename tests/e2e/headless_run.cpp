/*
 * Starts the program in a child process with its standard streams on pipes or files, feeds it the
 * whole input, then gathers both outputs and the status into a ProgramRun. The argument and
 * environment arrays are built before the fork and must stay untouched until the exec, since they
 * point into local strings. In the child the order matters: redirections first, then the closes,
 * then the limits. The remaining functions give tests a temporary directory and read or write
 * whole files in binary.
 */
#include "tests/e2e/headless_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/write_all.h"
#include "tests/e2e/pipe_drain.h"
#include "tests/e2e/pty_session.h"

// The program with `input` on standard input (a pipe, closed after it);
// standard output and error are read until they close.
ProgramRun runHeadless(const Launch& launch) {
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    // Close-on-exec drops the spare pipe ends at the exec, while the dup2 copies on 0, 1 and 2
    // stay open. Without it the program would hold in[1] itself and never see its input end.
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    std::vector<std::string> args = launch.args;
    args.insert(args.begin(), PIPEHEAD_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = programEnvironment({});
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal
        ::umask(launch.umask);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (!launch.inputFile.empty()) {
            const int file = ::open(launch.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0 || ::dup2(file, 0) < 0) ::_exit(127);
        }
        const auto toFile = [](const std::string& path, int fd) {
            if (path.empty()) return;
            const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (file < 0 || ::dup2(file, fd) < 0) ::_exit(127);
        };
        toFile(launch.outputFile, 1);
        toFile(launch.errorFile, 2);
        // Closing after the redirections lets `closed` win over a file named for the same
        // descriptor.
        for (int fd : launch.closed) ::close(fd);
        // Tests for presence, not for a non-zero value: an optional holding 0 is a real limit of 0
        // bytes.
        if (launch.fileSizeLimit) {
            const rlimit limit{static_cast<rlim_t>(*launch.fileSizeLimit), RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (launch.addressSpaceLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(launch.addressSpaceLimit), RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    writeAll(in[1], launch.input.data(), launch.input.size());  // the program may end before it has read all
    ::close(in[1]);

    ProgramRun run;
    // One deadline is shared by the reading and the wait for the exit below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    drainPipes(out[0], err[0], run.out, run.err, deadline);
    int st = 0;
    while (::waitpid(pid, &st, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) ::usleep(2000);
    // If the loop has already reaped the child, this call returns -1 and leaves st alone; 0 means
    // it is still running.
    if (::waitpid(pid, &st, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &st, 0);
        ADD_FAILURE() << "the program did not end";
    }
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return run;
}

ProgramRun runHeadless(std::string input, std::vector<std::string> args) {
    return runHeadless(Launch{std::move(input), std::move(args), {}, 022});
}

ScratchDir::ScratchDir() {
    std::string templ = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/pipeheadXXXXXX");
    path_ = ::mkdtemp(templ.data()) ? templ : "";
    EXPECT_FALSE(path_.empty());
}

ScratchDir::~ScratchDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

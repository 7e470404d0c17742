// Writing a whole buffer: a descriptor that takes nothing for now is waited
// on (never cut short, never spun on), a limit on that wait is kept, and a
// failure says why. Appending a record's entry: whole or not at all, under
// the lock other writers take.
#include "platform/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/append_file.h"
#include "files/append_whole.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int p[2];
        EXPECT_EQ(::pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
        r = p[0];
        w = p[1];
    }
    ~Pipe() {
        if (r >= 0) ::close(r);
        if (w >= 0) ::close(w);
    }
};

// More than a pipe holds, so a non-blocking write alone would stop short.
const std::string kBig(1 << 20, 'x');

TEST(WriteAll, AFullNonBlockingDescriptorIsWaitedOnUntilItTakesEverything) {
    Pipe p;
    std::string got;
    std::thread reader([&] {
        // Not a byte read before the pipe is full: the writer has met it full.
        const int capacity = ::fcntl(p.r, F_GETPIPE_SZ);
        for (int queued = 0; ::ioctl(p.r, FIONREAD, &queued) == 0 && queued < capacity;) std::this_thread::yield();
        char buf[65536];
        while (got.size() < kBig.size()) {
            const ssize_t n = ::read(p.r, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
            if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const bool ok = writeAll(p.w, kBig.data(), kBig.size());
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(got.size(), kBig.size());
    EXPECT_EQ(got, kBig);
}

TEST(WriteAll, GivesUpAfterItsLimitOnADescriptorThatTakesNothing) {
    Pipe p;
    const auto t0 = Clock::now();
    errno = 0;
    EXPECT_FALSE(writeAll(p.w, kBig.data(), kBig.size(), 100));
    EXPECT_EQ(errno, ETIMEDOUT);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    EXPECT_GE(ms, 90);
    EXPECT_LT(ms, 2000);
}

TEST(WriteAll, AFailureLeavesItsReasonInErrno) {
    ::signal(SIGPIPE, SIG_IGN);
    Pipe gone;
    ::close(gone.r);
    gone.r = -1;
    struct Case {
        const char* what;
        int fd;
        int error;
    };
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const Case cases[] = {
        {"reader gone", gone.w, EPIPE},
        {"closed descriptor", 1000, EBADF},
        {"full device", full, ENOSPC},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_FALSE(writeAll(c.fd, "abc", 3)) << c.what;
        EXPECT_EQ(errno, c.error) << c.what;
    }
    ::close(full);
}

// ------------------------------------------------------------ whole entries

class ScratchFile {
public:
    ScratchFile() {
        std::string templ = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/appendXXXXXX");
        const int fd = ::mkstemp(templ.data());
        EXPECT_GE(fd, 0);
        ::close(fd);
        path_ = templ;
    }
    ~ScratchFile() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }
    int openAppending() const { return ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC); }
    std::string text() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }

private:
    std::string path_;
};

// The file-size limit makes the kernel take part of an entry and refuse the
// rest (EFBIG, as a full disk gives ENOSPC): a short write, seeded where the
// test wants it. Run in a child, which alone gets the limit.
TEST(AppendWhole, AnEntryCutShortIsTakenBackOutAndTheNextOneThatFitsIsWritten) {
    ScratchFile file;
    const std::string before = "== another program's snapshot\n";
    file.write(before);
    const std::string big(4096, 'x'), small = "== a snapshot that fits\n";
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(before.size() + 100), RLIM_INFINITY};
        const int fd = file.openAppending();
        int results[3] = {-1, -1, -1};
        if (fd >= 0 && ::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
            results[0] = appendWhole(fd, big.data(), big.size());
            results[1] = errno;
            results[2] = appendWhole(fd, small.data(), small.size());
        }
        ::_exit(::write(report[1], results, sizeof results) == sizeof results ? 0 : 1);
    }
    ::close(report[1]);
    int results[3] = {-1, -1, -1};
    EXPECT_EQ(::read(report[0], results, sizeof results), static_cast<ssize_t>(sizeof results));
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(results[0], 0) << "the entry that does not fit fails";
    EXPECT_EQ(results[1], EFBIG);
    EXPECT_EQ(results[2], 1);
    EXPECT_EQ(file.text(), before + small) << "no part of the entry that did not fit is left";
}

// Whether the thread `tid` of this process sleeps in nanosleep (what the
// appending writer does between its tries of a lock that another holds).
bool sleepsBetweenTries(pid_t tid) {
    std::ifstream wchan("/proc/self/task/" + std::to_string(tid) + "/wchan");
    std::string where;
    wchan >> where;
    return where.find("nanosleep") != std::string::npos;
}

// Another writer holding the lock (another pipehead in the middle of its
// snapshot) is waited for: nothing is written until it lets go. The look
// at the file comes once the writer has found the lock held and waits to
// try again.
TEST(AppendWhole, WaitsForAnotherWriterThatHoldsTheLock) {
    ScratchFile file;
    const int other = file.openAppending();
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const int fd = file.openAppending();
    ASSERT_GE(fd, 0);
    bool ok = false;
    std::atomic<pid_t> writerTid{0};
    std::thread writer([&] {
        writerTid = static_cast<pid_t>(::syscall(SYS_gettid));
        ok = appendWhole(fd, "mine\n", 5);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs / 2);
    bool waiting = false;
    while (!(waiting = writerTid != 0 && sleepsBetweenTries(writerTid)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(waiting) << "the writer never waited for the lock";
    EXPECT_EQ(file.text(), "") << "written while another writer held the lock";
    ASSERT_EQ(::write(other, "theirs\n", 7), 7);
    ::flock(other, LOCK_UN);
    writer.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(file.text(), "theirs\nmine\n");
    ::close(fd);
    ::close(other);
}

// ------------------------------------------------------------ a reader that stops

// What a pipe takes at once is far less than this: appending it must not
// wait for the reader.
std::vector<std::string> manySnapshots() {
    std::vector<std::string> texts;
    for (int i = 0; i < 150; ++i)
        texts.push_back("== snapshot " + std::to_string(i) + "\n" + std::string(2000, 'x') + "\n");
    return texts;
}

std::string readToEnd(int fd) {
    std::string got;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, -1);
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return got;
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    }
}

// A pipe of the file's own (opened without blocking) and one whose blocking
// mode is shared with others, left blocking: neither holds an append up, and
// the end sends the rest, in order, to a reader that reads again.
TEST(AppendFile, APipeThatStopsReadingHoldsNoAppendUpAndGetsTheRestAtTheEnd) {
    for (const bool nonBlocking : {true, false}) {
        SCOPED_TRACE(nonBlocking ? "opened without blocking" : "blocking, as shared");
        int p[2];
        ASSERT_EQ(::pipe2(p, O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)), 0);
        std::string expected;
        std::string got;
        std::thread reader;
        {
            AppendFile file(p[1]);  // closes it at the end of the block: the reader's end of input
            for (const std::string& text : manySnapshots()) {
                EXPECT_TRUE(file.append(text));
                expected += text;
            }
            reader = std::thread([&] { got = readToEnd(p[0]); });
            EXPECT_TRUE(file.finish());
            EXPECT_FALSE(file.failed());
        }
        reader.join();
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "the texts in order, each whole";
        ::close(p[0]);
    }
}

TEST(AppendFile, APipeThatNeverReadsAgainIsAFailedWrite) {
    struct Case {
        const char* what;
        std::size_t texts;
    } cases[] = {
        {"not taken by the end", 40},
        {"more than it keeps unsent", AppendFile::kMostUnsent / 2000 + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int p[2];
        ASSERT_EQ(::pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
        int told = 0;
        {
            AppendFile file(p[1]);
            file.whenAWriteFails([&](int error) { told = error; });
            bool ok = true;
            for (std::size_t i = 0; i < c.texts && ok; ++i) ok = file.append(std::string(2000, 'x'));
            EXPECT_FALSE(ok && file.finish());
            EXPECT_TRUE(file.failed());
            EXPECT_EQ(file.error(), EAGAIN);
            EXPECT_FALSE(file.append("more")) << "a record with a gap is not continued";
        }
        EXPECT_EQ(told, EAGAIN);
        ::close(p[0]);
    }
}

}  // namespace

// Writing a whole buffer: a descriptor that takes nothing for now is waited
// on (never cut short, never spun on), a limit on that wait is kept, and a
// failure says why.
#include "platform/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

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
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the pipe fills meanwhile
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

}  // namespace

// The harness itself: a session that cannot be had fails at once and says
// why, instead of every wait running into its time-out.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/e2e/pty_session.h"

namespace {

// The lowest descriptor number not in use.
int lowestFreeDescriptor() {
    const int fd = ::dup(0);
    ::close(fd);
    return fd;
}

bool descriptorsFree(int from, int count) {
    for (int fd = from; fd < from + count; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) return false;
    }
    return true;
}

// While alive, the process may open only `spare` more descriptors.
class DescriptorLimit {
public:
    explicit DescriptorLimit(int spare) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit tight = saved_;
        tight.rlim_cur = static_cast<rlim_t>(lowestFreeDescriptor() + spare);
        ::setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved_{};
};

struct MissingResource {
    int spareDescriptors;
    const char* named;  // what the failure names
};

void PrintTo(const MissingResource& c, std::ostream* os) { *os << c.named; }

class SessionWithout : public ::testing::TestWithParam<MissingResource> {};

TEST_P(SessionWithout, FailsAtOnceNamingWhatFailed) {
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checks of a throw open a pipe of their own,
    // which the limit here refuses them.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    const MissingResource& c = GetParam();
    // The pty takes two descriptors; the pipes after it need more.
    if (!descriptorsFree(lowestFreeDescriptor(), 4)) GTEST_SKIP() << "descriptors in use above the lowest free one";
    const int before = lowestFreeDescriptor();
    const auto start = std::chrono::steady_clock::now();
    std::string message;
    {
        DescriptorLimit limit(c.spareDescriptors);
        try {
            PtySession session;
            ADD_FAILURE() << "the session started";
        } catch (const std::system_error& e) {
            message = e.what();
            EXPECT_EQ(e.code(), std::errc::too_many_files_open);
        }
    }
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(lowestFreeDescriptor(), before) << "the failed session left descriptors open";
}

INSTANTIATE_TEST_SUITE_P(Harness, SessionWithout,
                         ::testing::Values(MissingResource{0, "openpty"}, MissingResource{2, "pipe"}),
                         [](const auto& info) { return info.param.spareDescriptors == 0 ? "Pty" : "Pipe"; });

}  // namespace

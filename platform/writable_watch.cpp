#include "platform/writable_watch.h"

#ifdef _WIN32

// The Windows console blocks inside write() until it takes the bytes: there
// is never output to wait for, and no watch.
WritableWatch::WritableWatch(int fd, std::function<void()> notice) : fd_(fd), notice_(std::move(notice)) {}
WritableWatch::~WritableWatch() = default;
void WritableWatch::arm() {}
void WritableWatch::run() {}

#else

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/terminal/signals.h"

WritableWatch::WritableWatch(int fd, std::function<void()> notice) : fd_(fd), notice_(std::move(notice)) {}

WritableWatch::~WritableWatch() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    armed_.notify_one();
    if (stopFd_ >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(stopFd_, &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
    if (stopFd_ >= 0) ::close(stopFd_);
}

void WritableWatch::arm() {
    {
        std::lock_guard lock(mutex_);
        wanted_ = true;
    }
    if (!thread_.joinable()) {
        // Without a way to end its wait the thread could not be joined:
        // then there is no watch, and the next key brings the output on.
        stopFd_ = ::eventfd(0, EFD_CLOEXEC);
        if (stopFd_ < 0) return;
        // Like every thread but the calculator's, it takes no signal.
        SignalsBlockedForThreads blocked;
        thread_ = std::thread([this] { run(); });
    }
    armed_.notify_one();
}

void WritableWatch::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            armed_.wait(lock, [this] { return wanted_ || quit_; });
            if (quit_) return;
        }
        pollfd p[2] = {{fd_, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
        const int n = ::poll(p, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (p[1].revents & POLLIN) return;
        {
            std::lock_guard lock(mutex_);
            wanted_ = false;
        }
        // Readiness, or an error or hangup the next write names.
        notice_();
    }
}

#endif

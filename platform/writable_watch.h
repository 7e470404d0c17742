// A watch on a descriptor that takes no output for now: once armed, a thread
// of its own waits (poll, no spin) until the descriptor takes output again,
// or fails, and then calls the notice once. So a program that must not block
// on its output still learns when it can go on writing, while it sleeps on
// something else.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class WritableWatch {
public:
    WritableWatch(int fd, std::function<void()> notice);
    ~WritableWatch();
    WritableWatch(const WritableWatch&) = delete;
    WritableWatch& operator=(const WritableWatch&) = delete;

    // Watch until the descriptor takes output, then call the notice (on the
    // watch's thread, which takes no signal). The thread is started at the
    // first arm.
    void arm();

private:
    void run();

    int fd_;
    std::function<void()> notice_;
    int stopFd_ = -1;  // an eventfd that ends the thread's poll
    std::mutex mutex_;
    std::condition_variable armed_;
    bool wanted_ = false;  // guarded by mutex_
    bool quit_ = false;    // guarded by mutex_
    std::thread thread_;
};

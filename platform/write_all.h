// Writing a whole buffer to a descriptor: the one rule every writer of the
// program (and of its test harness) follows.
//
// A write cut short by a signal (EINTR) is retried. A descriptor that takes
// nothing for now (EAGAIN on a non-blocking descriptor, a full pipe or
// terminal) is waited on with poll(), never spun on. Any other failure ends
// the write with errno set, so the caller can name the reason.
//
// Async-signal-safe (write, poll and clock_gettime only), so a signal
// handler may use it too.
#pragma once

#include <cstddef>

// No limit on the wait for a descriptor that takes nothing for now.
inline constexpr int kWaitForever = -1;

// Writes all `size` bytes of `data` to `fd`. With `timeoutMs` >= 0, gives up
// once a descriptor that takes nothing has been waited on that long in all
// (errno ETIMEDOUT); only a non-blocking descriptor is waited on, a blocking
// one waits inside write() itself. True when everything was written; false with errno set
// otherwise (a write that takes no byte at all counts as EIO). `written`,
// when given, is set to the number of bytes written, also on failure.
bool writeAll(int fd, const void* data, std::size_t size, int timeoutMs = kWaitForever, std::size_t* written = nullptr);

#ifndef _WIN32
// A descriptor of the same terminal or file as `fd`, opened anew for writing
// without blocking, so the flags of the inherited one (which the shell shares)
// are left alone. -1 when none can be had.
int reopenNonBlocking(int fd);
#endif

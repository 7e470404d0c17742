// The write-all helper over a Windows descriptor: the console, a pipe and a
// file all block inside write() until they take the bytes, so there is
// nothing to wait on here; no timeout applies.
#include "platform/write_all.h"

#include <io.h>

#include <cerrno>
#include <climits>

bool writeAll(int fd, const void* data, std::size_t size, int, std::size_t* written) {
    const char* const start = static_cast<const char*>(data);
    const char* bytes = start;
    const auto done = [&](bool ok) {
        if (written) *written = static_cast<std::size_t>(bytes - start);
        return ok;
    };
    while (size > 0) {
        const unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
        const int n = ::_write(fd, bytes, chunk);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        return done(false);
    }
    return done(true);
}

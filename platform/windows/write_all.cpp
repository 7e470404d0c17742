// The write-all helper over a Windows descriptor: the console, a pipe and a
// file all block inside WriteFile until they take the bytes, so there is
// nothing to wait on here; no timeout applies. WriteFile rather than the C
// runtime's write: a write the disk takes only part of is then counted and
// continued, so the write that fails names the full disk.
#include "platform/write_all.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

#include "platform/windows/error_codes.h"

bool writeAll(int fd, const void* data, std::size_t size, int, std::size_t* written) {
    const char* const start = static_cast<const char*>(data);
    const char* bytes = start;
    const auto done = [&](bool ok) {
        if (written) *written = static_cast<std::size_t>(bytes - start);
        return ok;
    };
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        errno = EBADF;
        return done(size == 0);
    }
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD n = 0;
        if (!WriteFile(handle, bytes, chunk, &n, nullptr)) {
            errno = errnoOfWindowsError(GetLastError());
            return done(false);
        }
        if (n == 0) {
            errno = EIO;  // as on a terminal: a write that takes nothing
            return done(false);
        }
        bytes += n;
        size -= n;
    }
    return done(true);
}

/*
 * Turns Windows error codes into errno values through one table; the open and C runtime variants
 * first pick out the directory cases, which the table cannot tell apart, and pass the rest on to
 * it.
 */
#include "platform/windows/error_codes.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>

int errnoOfWindowsError(unsigned long code) {
    struct Name {
        DWORD code;
        int error;
    };
    static constexpr Name kNames[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT},    {ERROR_PATH_NOT_FOUND, ENOENT},       {ERROR_INVALID_DRIVE, ENOENT},
        {ERROR_BAD_NETPATH, ENOENT},       {ERROR_BAD_NET_NAME, ENOENT},         {ERROR_INVALID_NAME, ENOENT},
        {ERROR_BAD_PATHNAME, ENOENT},      {ERROR_TOO_MANY_OPEN_FILES, EMFILE},  {ERROR_ACCESS_DENIED, EACCES},
        {ERROR_SHARING_VIOLATION, EACCES}, {ERROR_LOCK_VIOLATION, EACCES},       {ERROR_NETWORK_ACCESS_DENIED, EACCES},
        {ERROR_INVALID_HANDLE, EBADF},     {ERROR_INVALID_TARGET_HANDLE, EBADF}, {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
        {ERROR_OUTOFMEMORY, ENOMEM},       {ERROR_WRITE_PROTECT, EROFS},         {ERROR_HANDLE_DISK_FULL, ENOSPC},
        {ERROR_DISK_FULL, ENOSPC},         {ERROR_FILE_TOO_LARGE, EFBIG},        {ERROR_FILE_EXISTS, EEXIST},
        {ERROR_ALREADY_EXISTS, EEXIST},    {ERROR_BROKEN_PIPE, EPIPE},           {ERROR_NO_DATA, EPIPE},
        {ERROR_PIPE_NOT_CONNECTED, EPIPE}, {ERROR_DIRECTORY, ENOTDIR},           {ERROR_INVALID_PARAMETER, EINVAL},
    };
    // A linear search: ERROR_SHARING_VIOLATION, for one, ends as EACCES, just like
    // ERROR_ACCESS_DENIED.
    for (const Name& n : kNames)
        if (n.code == code) return n.error;
    return EIO;  // a device error (ERROR_GEN_FAILURE, ERROR_IO_DEVICE, ...)
}

int errnoOfFailedOpen(const char* path, unsigned long code) {
    // This query can overwrite the thread's last error, so the failure has to arrive in `code`.
    const DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without its own test a path that cannot be
    // queried would count as a directory.
    if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return EISDIR;
    return errnoOfWindowsError(code);
}

int errnoOfFailedCrtCall(bool reading) {
    const unsigned long code = _doserrno;
    if (code == 0) return errno;
    // The table has no entry for this code, so a write that fails with it gets EIO.
    if (reading && code == ERROR_INVALID_FUNCTION) return EISDIR;
    return errnoOfWindowsError(code);
}

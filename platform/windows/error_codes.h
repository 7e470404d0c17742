// Windows error codes named as Linux names the same fault, so that a message
// about a failed read, write or open says the same on both systems. The C
// runtime's own mapping leaves many codes, and a write the disk takes only
// part of, as "Invalid argument".
#pragma once

// The errno for the Windows error `code` (GetLastError), EIO for a code
// that names no fault of a file, pipe or console.
int errnoOfWindowsError(unsigned long code);

// The errno for an open of `path` that failed with `code`: a directory, which
// cannot be opened as a file, is named so, not "Permission denied".
int errnoOfFailedOpen(const char* path, unsigned long code);

// The errno for a C runtime read (`reading`) or write that failed: the
// Windows error the runtime kept (_doserrno) named as above, or the
// runtime's own errno where there was none (a descriptor that is not open).
// A read refused as an invalid function is a read of a directory.
int errnoOfFailedCrtCall(bool reading);

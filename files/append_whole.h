// Appending a whole record entry to a file that other programs may append
// to as well: the entry is in the file whole, or not at all.
//
// On a regular file the entry is written under an advisory lock (flock), and
// when the file takes only part of it (a full disk, the file-size limit) the
// file is cut back to where the entry began. The lock makes the cut safe
// against other writers that take it too: two pipehead programs recording
// into one file. A writer that takes no lock may still append between the
// start and the cut, and lose what it wrote then; one that holds the lock
// longer than kLockWaitMs is not waited for, and the entry is then written
// without the lock and not cut back.
//
// Other targets (a pipe, a terminal, /dev/null) are written as they are:
// there is nothing to cut back there.
#pragma once

#include <cstddef>

inline constexpr int kLockWaitMs = 1000;

// Appends the `size` bytes of `data` to `fd` (opened with O_APPEND). True
// when all were written; false with errno set otherwise.
bool appendWhole(int fd, const void* data, std::size_t size);

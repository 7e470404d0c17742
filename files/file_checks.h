// What the files of a run check of a descriptor before they write to it.
#pragma once

#include <string>
#include <string_view>

// Whether the run's file open as `fd`, for `option` (--record,
// --save-answers) as `path`, may be written. Not when it is standard input
// (the keys would be read back as they are written) or standard output (the
// final screen would be written over it) while that is an ordinary file or
// a terminal (a pipe or the null device loses nothing), nor, in a run at a
// terminal, the terminal the screen is drawn on (standard output, or the
// controlling terminal, /dev/tty). False, with a message on standard error
// naming the option and the file, when it may not (status 2).
bool mayWriteRunFile(int fd, std::string_view option, const std::string& path, bool interactive);

// Whether two descriptors are open on one file: the device and inode, or on
// Windows the volume and the file index.
bool sameFile(int a, int b);
// An ordinary file: what appending to it or emptying it would change.
bool isOrdinaryFile(int fd);
// A terminal (on Windows, the console).
bool isTerminal(int fd);

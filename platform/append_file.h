// A file the program appends what it keeps to, line by line or snapshot by
// snapshot: the record of a run and the saved answers. One writer for both,
// so they open, write and fail alike.
//
// Opened for appending, created (mode 0666 less the umask) when missing,
// never truncated on opening. Each text is one write() in append mode, so
// it is in the file even when the program is killed a moment later, and two
// programs appending to one file never mix their texts. A text is in the
// file whole or not at all: one that a full disk cuts short is taken back
// out (platform/append_whole.h). A write that fails
// is not tried again and nothing more is written (a file with a gap is not
// continued); the failure is kept for the end, and told once.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

class AppendFile {
public:
    // Opens `path` as above. The descriptor, or -1 with errno set.
    static int open(const std::string& path);
    // Empties the file opened as `fd` from `path` (the saved answers, once
    // they are known not to be the replayed ones). False with errno set.
    static bool truncate(int fd, const std::string& path);

    // Appends to `fd`; the destructor closes it unless it is a standard
    // descriptor.
    explicit AppendFile(int fd) : fd_(fd) {}
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Appends `text` with one write (unless the system takes less at once),
    // whole or not at all.
    // False once a write has failed, this one or an earlier one.
    bool append(std::string_view text);

    // Called once, with the errno, when the first write fails.
    void whenAWriteFails(std::function<void(int)> tell) { tellFailure_ = std::move(tell); }

    bool failed() const { return error_ != 0; }
    int error() const { return error_; }  // errno of the first failed write

private:
    int fd_;
    int error_ = 0;
    std::function<void(int)> tellFailure_;
};

// The local date and time as "2026-12-24 12:34:56 +0000" (the captions of
// the record, the first line of saved answers).
std::string localDateAndTime();

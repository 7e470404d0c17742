// A file the program appends what it keeps to, line by line or snapshot by
// snapshot: the record of a run and the saved answers. One writer for both,
// so they open, write and fail alike.
//
// Opened for appending, created (mode 0666 less the umask) when missing,
// never truncated on opening, and never waited on: a FIFO that nobody reads
// cannot be opened (ENXIO), and a pipe, FIFO or terminal is written only as
// far as it takes output at once, the rest kept and sent with the next text
// and at the end (finish). So a reader that stops never holds the program
// up. Each text is one write() in append mode, so
// it is in the file even when the program is killed a moment later, and two
// programs appending to one file never mix their texts. A text is in the
// file whole or not at all: one that a full disk cuts short is taken back
// out (files/append_whole.h). A write that fails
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
    explicit AppendFile(int fd);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Appends `text` with one write (unless the system takes less at once),
    // whole or not at all.
    // False once a write has failed, this one or an earlier one.
    bool append(std::string_view text);

    // The end of the run: what a pipe, FIFO or terminal has not taken yet is
    // waited for, at most kFinishWaitMs (the run's own standard output, as
    // --record - is, for as long as it takes: the final screen that follows
    // is waited for too). Not taken then, it is a failed write (EAGAIN), as
    // is more than kMostUnsent bytes not taken during the run. False once a
    // write has failed.
    bool finish();

    // Called once, with the errno, when the first write fails.
    void whenAWriteFails(std::function<void(int)> tell) { tellFailure_ = std::move(tell); }

    bool failed() const { return error_ != 0; }
    int error() const { return error_; }  // errno of the first failed write

    static constexpr int kFinishWaitMs = 1000;
    static constexpr std::size_t kMostUnsent = 1 << 20;

private:
    bool sendWhatItTakes();
    bool fail(int error);

    int fd_;
    bool stream_ = false;          // not an ordinary file: written without blocking
    bool ownNonBlocking_ = false;  // the descriptor is non-blocking (it is not when shared)
    std::string unsent_;           // what the target has not taken, from sent_ on
    std::size_t sent_ = 0;
    int error_ = 0;
    std::function<void(int)> tellFailure_;
};

// The local date and time as "2026-12-24 12:34:56 +0000" (the captions of
// the record, the first line of saved answers).
std::string localDateAndTime();

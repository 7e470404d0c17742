// The --record file: snapshots of the screen appended to a file, so a run
// can be kept. Which moments are taken, and the words of their captions, the
// calculator decides (calc/run_moments.h); here is only the file's format.
//
// A snapshot is one caption line, "== " and the caption's words, then the
// 25 lines of the screen as the headless mode prints them (screenAsText),
// each ended by a line feed:
//
//   == More pipe (y/n) ?, section 1, pipehead 1.0.0, 2026-12-24 12:34:56 +0000
//   == New gpm (y,n)?, section 2
//   == end by F10 or Ctrl+Break, section 1
//
// The file's first snapshot adds the version, a note when one is set (the
// friction law, when it is not the default) and the local date and time.
// Each snapshot is one write of an AppendFile (files/append_file.h), so
// what the screen showed is in the file even when the program is killed a
// moment later, and two programs recording into one file never mix their
// lines. A write that fails is not tried again: the run goes on (the screen
// is the user's first copy) and the failure is kept for the end.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen.h"
#include "files/append_file.h"

class SnapshotFile {
public:
    // Writes into `fd`, the glyphs as the headless mode shows them (UTF-8
    // or "?"). The destructor closes `fd` unless it is a standard descriptor.
    SnapshotFile(int fd, bool utf8);
    SnapshotFile(const SnapshotFile&) = delete;
    SnapshotFile& operator=(const SnapshotFile&) = delete;

    // Words the first caption adds after the version ("friction colebrook").
    void noteInFirstCaption(std::string note) { note_ = std::move(note); }

    // Appends `screen` under a caption of `words`.
    void snapshot(std::string_view words, const Screen& screen);
    // After the last snapshot: what the target has not taken yet
    // (AppendFile::finish).
    void finish() { file_.finish(); }

    // Called once, with the errno, when the first write fails.
    void whenAWriteFails(std::function<void(int)> tell) { file_.whenAWriteFails(std::move(tell)); }

    bool failed() const { return file_.failed(); }
    int error() const { return file_.error(); }  // errno of the first failed write

private:
    AppendFile file_;
    bool utf8_;
    bool captionedOnce_ = false;
    std::string note_;
};

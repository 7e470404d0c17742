/*
 * Builds each snapshot as one string, caption then screen, so that a single append keeps the two
 * together.
 */
#include "files/snapshot_file.h"

#include "platform/headless/headless.h"

SnapshotFile::SnapshotFile(int fd, bool utf8) : file_(fd), utf8_(utf8) {}

void SnapshotFile::snapshot(std::string_view words, const Screen& screen) {
    std::string caption = "== ";
    caption += words;
    // Tracked per object, not per file; a note set after the first snapshot is never written.
    if (!captionedOnce_) {
        captionedOnce_ = true;
        caption += ", pipehead " PIPEHEAD_VERSION ", ";
        if (!note_.empty()) caption += note_ + ", ";
        caption += localDateAndTime();
    }
    caption += '\n';
    file_.append(caption + screenAsText(screen, utf8_));
}

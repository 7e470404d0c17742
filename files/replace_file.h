// A file written whole each time: the text goes into a temporary file
// created exclusively in the same folder (mkstemp; on Windows CreateFile
// with CREATE_NEW), which is then renamed onto the file (rename; on Windows
// MoveFileEx with MOVEFILE_REPLACE_EXISTING). A reader, or a run killed in
// the middle, sees the old text or the new one, never a part. The file gets
// mode 0666 less the umask, as the program's other files do.
#pragma once

#include <string>
#include <string_view>

enum class ReplaceTarget {
    kFine,
    kNotAFile,        // a device, FIFO, socket or directory stands there
    kCannotCreateIn,  // no file can be created in its folder (the errno says why)
};

// Whether `path` can be written so: nothing but an ordinary file stands at
// it, and a temporary file can be created (and is removed again) in its
// folder. `error` is the errno of a failed creation.
ReplaceTarget checkReplaceTarget(const std::string& path, int& error);

// A text that names the file `path` will be, whether it exists or not (its
// device and inode when it does, else its folder's real path and its name),
// to tell two names of one file apart from two files.
std::string replaceTargetIdentity(const std::string& path);

// Writes `text` as the whole of `path`; 0, or the errno of the failure (the
// temporary file is removed then, and `path` is as it was).
int replaceFileWhole(const std::string& path, std::string_view text);

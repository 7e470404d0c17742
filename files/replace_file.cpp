/*
 * Replaces a file by filling a temporary one beside it and renaming that into place.
 * checkReplaceTarget tries the first step ahead of time with the same createTemporary that
 * replaceFileWhole uses, so both meet the same folder and permissions. The temporary file lies in
 * the target's folder because a rename cannot cross file systems.
 */
#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/error_codes.h"
#else
#include <unistd.h>

#include <climits>

#include "platform/write_all.h"
#endif

namespace {

// Where the path's last folder separator stands, or npos.
std::size_t lastSeparator(const std::string& path) {
#ifdef _WIN32
    return path.find_last_of("/\\:");
#else
    return path.find_last_of('/');
#endif
}

// "out/a.csv" gives "out", "a.csv" gives "." and "/a.csv" gives "/", where cutting at the
// separator would leave nothing.
std::string folderOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash + (path[slash] == ':' ? 1 : 0));
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

#ifdef _WIN32

// The attempt number shifts the tick count, so a retry within the same tick still gets another
// name.
std::string temporaryName(const std::string& path, unsigned attempt) {
    return folderOf(path) + "\\." + nameOf(path) + "." + std::to_string(GetCurrentProcessId()) + "." +
           std::to_string(GetTickCount() + attempt) + ".tmp";
}

// A new file of its own; the handle, or INVALID_HANDLE_VALUE with `error`.
HANDLE createTemporary(const std::string& path, std::string& name, int& error) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName(path, attempt);
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        const DWORD code = GetLastError();
        // Only a name already taken is worth another try; any other failure would meet the next
        // name too.
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            error = errnoOfWindowsError(code);
            return INVALID_HANDLE_VALUE;
        }
    }
    error = EEXIST;
    return INVALID_HANDLE_VALUE;
}

#else

// A new file of its own, mode 0666 less the umask; the descriptor, or -1
// with `error`.
int createTemporary(const std::string& path, std::string& name, int& error) {
    // mkstemp overwrites the six X in place, so name afterwards holds the file really created,
    // which callers rename or remove.
    name = folderOf(path) + "/." + nameOf(path) + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // The umask can be read only by setting it, so it is put back at once. mkstemp creates with
    // mode 0600, which the fchmod widens: a umask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return fd;
}

#endif

}  // namespace

ReplaceTarget checkReplaceTarget(const std::string& path, int& error) {
    struct stat st {};
    // A path that cannot be examined, such as one not there yet, goes on to the creation test.
    // This refusal leaves error untouched.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return ReplaceTarget::kNotAFile;
    std::string name;
#ifdef _WIN32
    HANDLE h = createTemporary(path, name, error);
    if (h == INVALID_HANDLE_VALUE) return ReplaceTarget::kCannotCreateIn;
    CloseHandle(h);
    DeleteFileA(name.c_str());
#else
    const int fd = createTemporary(path, name, error);
    if (fd < 0) return ReplaceTarget::kCannotCreateIn;
    ::close(fd);
    ::unlink(name.c_str());
#endif
    return ReplaceTarget::kFine;
}

std::string replaceTargetIdentity(const std::string& path) {
#ifdef _WIN32
    char full[MAX_PATH * 4];
    std::string text = _fullpath(full, path.c_str(), sizeof full) ? full : path;
    // Windows matches names without regard to case, so A.csv and a.csv must give one text. Only
    // ASCII letters are folded.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
#else
    struct stat st {};
    // The words "file" and "name" keep the two forms from ever matching. The text for a path
    // changes once its file exists, so compare only texts taken in the same state.
    if (::stat(path.c_str(), &st) == 0) return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    char real[PATH_MAX];
    // The file itself has no real path yet, but its folder may: "a.csv" and "./a.csv" then agree.
    const std::string folder = folderOf(path);
    return "name " + std::string(::realpath(folder.c_str(), real) ? real : folder.c_str()) + "/" + nameOf(path);
#endif
}

int replaceFileWhole(const std::string& path, std::string_view text) {
    std::string name;
    int error = 0;
#ifdef _WIN32
    HANDLE h = createTemporary(path, name, error);
    if (h == INVALID_HANDLE_VALUE) return error;
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD wrote = 0;
        // WriteFile takes a 32-bit count, so a long text goes out in pieces of at most 1 MiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        if (!WriteFile(h, text.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
            error = errnoOfWindowsError(GetLastError());
            break;
        }
        done += wrote;
    }
    // Closed before the move, since the handle shares nothing and would block it. An earlier error
    // is kept as the one to report.
    if (!CloseHandle(h) && error == 0) error = errnoOfWindowsError(GetLastError());
    if (error == 0 && !MoveFileExA(name.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = errnoOfWindowsError(GetLastError());
    if (error != 0) DeleteFileA(name.c_str());
#else
    const int fd = createTemporary(path, name, error);
    if (fd < 0) return error;
    if (!writeAll(fd, text.data(), text.size())) error = errno;
    // Closing can bring up a write error held back until then, so it comes before the rename,
    // while the old file still stands.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(name.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(name.c_str());
#endif
    return error;
}

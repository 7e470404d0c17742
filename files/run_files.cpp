#include "files/run_files.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>

namespace {

#ifdef _WIN32
bool descriptorClosed(int fd) { return _get_osfhandle(fd) == -1; }
constexpr const char* kNullDevice = "NUL";
#else
bool descriptorClosed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }
constexpr const char* kNullDevice = "/dev/null";
#endif

// A closed standard descriptor would be the first one free: a file opened
// for the run would take it, and the screen or a message meant for it would
// land in the file. So /dev/null stands in for each that is closed while the
// files are opened, and is closed again after: a closed standard input or
// output is then reported as it is without them.
class StandInsForClosedDescriptors {
public:
    StandInsForClosedDescriptors() {
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
            if (!descriptorClosed(fd)) continue;
            const int null = ::open(kNullDevice, O_RDWR);
            if (null < 0) continue;
            if (null != fd) {
                ::dup2(null, fd);
                ::close(null);
            }
            standIn_[fd] = true;
        }
    }
    ~StandInsForClosedDescriptors() {
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
            if (standIn_[fd]) ::close(fd);
    }
    StandInsForClosedDescriptors(const StandInsForClosedDescriptors&) = delete;
    StandInsForClosedDescriptors& operator=(const StandInsForClosedDescriptors&) = delete;

private:
    bool standIn_[STDERR_FILENO + 1] = {};
};

}  // namespace

bool RunFiles::open(const RunFileNames& names, bool interactive) {
    const StandInsForClosedDescriptors standIns;
    // The reports are checked before the saved answers' file is opened,
    // which empties it: a report refused for naming that file leaves it as
    // it was. They are checked again once the files exist, since a file
    // that was missing (a link to none) is only then told by its identity.
    if (!names.reports.empty() && !reports_.open(names)) return false;
    if (!names.record.empty() && !recording_.open(names.record, interactive)) return false;
    if (!answers_.open(names.answers, names.saveAnswers, recording_.descriptor(), names.record, interactive))
        return false;
    return reports_.open(names);
}

void RunFiles::start(FrictionLaw law) {
    recording_.start(law);
    answers_.start();
    reports_.start(law);
}

int RunFiles::finish(int status) { return reports_.finish(answers_.finish(recording_.finish(status))); }

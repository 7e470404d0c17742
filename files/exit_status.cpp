/*
 * Builds the program's one-line failure messages and writes them to standard error. The report
 * functions go through cannotMessage, which takes its reason from errorReason, so messages for
 * different verbs share one form. The result of the write is dropped.
 */
#include "files/exit_status.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/write_all.h"

namespace {

std::string cannotMessage(std::string_view verb, std::string_view what, int error) {
    std::string line = "pipehead: cannot ";
    line += verb;
    line += ' ';
    line += what;
    line += ": ";
    line += errorReason(error);
    line += '\n';
    return line;
}

// Nothing is left to tell a failure of standard error itself to.
void writeError(const std::string& line) { writeAll(STDERR_FILENO, line.data(), line.size()); }

}  // namespace

std::string errorReason(int error) {
    if (error == ENXIO) return "no program has it open for reading (No such device or address)";
    if (error == EAGAIN) return "its reader stopped reading";
    // The returned string is a copy: strerror may reuse its buffer at the next call.
    return std::strerror(error);
}

std::string cannotWriteMessage(std::string_view what, int error) { return cannotMessage("write", what, error); }
void reportCannotWrite(std::string_view what, int error) { writeError(cannotWriteMessage(what, error)); }
void reportCannotRead(std::string_view what, int error) { writeError(cannotMessage("read", what, error)); }
void reportCannot(std::string_view verb, std::string_view what, int error) {
    writeError(cannotMessage(verb, what, error));
}

std::string printableName(std::string_view name) {
    std::string shown;
    for (unsigned char c : name) {
        // The byte is unsigned, so those from 0x80 up are not below 0x20 and a UTF-8 name passes
        // unchanged. An escape byte (27) becomes \033.
        if (c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            shown += escape;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

/*
 * Builds the one-line messages for a failed read or write and sends them to standard error;
 * cannotWriteMessage returns the text instead, for a caller that keeps it.
 */
#include "app/exit_status.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/write_all.h"

namespace {

// The error number comes by value, so building the string cannot disturb it even if errno changes.
std::string cannotMessage(std::string_view verb, std::string_view what, int error) {
    std::string line = "pipehead: cannot ";
    line += verb;
    line += ' ';
    line += what;
    line += ": ";
    line += std::strerror(error);
    line += '\n';
    return line;
}

// Nothing is left to tell a failure of standard error itself to.
void writeError(const std::string& line) { writeAll(STDERR_FILENO, line.data(), line.size()); }

}  // namespace

std::string cannotWriteMessage(std::string_view what, int error) { return cannotMessage("write", what, error); }
void reportCannotWrite(std::string_view what, int error) { writeError(cannotWriteMessage(what, error)); }
void reportCannotRead(std::string_view what, int error) { writeError(cannotMessage("read", what, error)); }

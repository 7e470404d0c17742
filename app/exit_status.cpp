#include "app/exit_status.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/write_all.h"

namespace {

void reportCannot(std::string_view verb, std::string_view what, int error) {
    std::string line = "pipehead: cannot ";
    line += verb;
    line += ' ';
    line += what;
    line += ": ";
    line += std::strerror(error);
    line += '\n';
    // Nothing is left to tell a failure of standard error itself to.
    writeAll(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

void reportCannotWrite(std::string_view what, int error) { reportCannot("write", what, error); }
void reportCannotRead(std::string_view what, int error) { reportCannot("read", what, error); }

// The whole program over random keystroke streams: the bytes are what a
// script on standard input would send, read from a memory file by the
// headless host (the untimed key decoder, one key press intercepted
// whenever the console waits for a key), over its display, which draws
// nothing.
//
// Checked beyond "no crash, no undefined behaviour, no uncaught exception":
// - the program ends with a status it can end with: 0 (F10, Ctrl+Break,
//   the end of the input), 5, 6 or 11 (a run-time error report);
// - once the host has said the input ended, its wait is never called again
//   (the program ends at the next key wait); a run that does not end at all
//   is caught by libFuzzer's -timeout;
// - the cursor and every cell's colours stay in range;
// - the same bytes run again give the same status and the same screen:
//   nothing carries over from one run to the next.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "calc/run_state.h"
#include "console/console.h"
#include "console/display.h"
#include "console/float_fault.h"
#include "console/input_wait.h"
#include "console/keyboard.h"
#include "console/keystroke.h"
#include "console/screen.h"
#include "console/traps.h"
#include "platform/headless/headless.h"
#include "platform/write_all.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_program: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

struct Outcome {
    int status = -1;
    Screen screen;
};

// The headless host, which must not be waited on once it has said that the
// input ended.
class CheckedHost : public HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    void waitForInput() override {
        check(!inputEnded(), "the host was waited on again after the input ended");
        HeadlessHost::waitForInput();
    }
};

// The bytes as a script on a descriptor of their own, read from the start.
int scriptFile(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("fuzz_program", MFD_CLOEXEC);
    check(fd >= 0, "no memory file for the script");
    check(writeAll(fd, data, size), "the script could not be written");
    check(::lseek(fd, 0, SEEK_SET) == 0, "the script could not be read from its start");
    return fd;
}

// One run from a console just started, as the program's entry point does it,
// with the headless host reading the bytes.
Outcome runOnce(const std::uint8_t* data, std::size_t size) {
    const int fd = scriptFile(data, size);
    CheckedHost host(fd);
    // A fresh console and run, as the runner makes them for every run.
    Run run;
    Console console(&host, &host.display(), nullptr, resetRunState);
    const CurrentRun currentRun(run);
    const CurrentConsole currentConsole(console);

    Outcome outcome;
    try {
        initConsole();
        runCalculator();
    } catch (const ProgramEnd& end) {
        outcome.status = end.status;
    }
    ::close(fd);
    outcome.screen = console.screen;
    return outcome;
}

void checkScreen(const Screen& s) {
    check(s.row >= 1 && s.row <= kScreenRows && s.col >= 1 && s.col <= kScreenCols, "cursor off the screen");
    for (const auto& row : s.cells)
        for (const ScreenCell& cell : row) check(cell.attr.fg <= 15 && cell.attr.bg <= 7, "a cell colour out of range");
}

bool sameScreen(const Screen& a, const Screen& b) {
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenCols; ++c)
            if (!(a.at(r, c) == b.at(r, c))) return false;
    return a.row == b.row && a.col == b.col && a.wrapPending == b.wrapPending && a.cursorVisible == b.cursorVisible &&
           a.currentAttribute == b.currentAttribute;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Outcome first = runOnce(data, size);
    const int s = first.status;
    check(s == 0 || s == 5 || s == 6 || s == 11, "the program ended with a status it cannot end with");
    checkScreen(first.screen);

    // The same keys again: the same end, the same screen (nothing carries
    // over from one run to the next beyond the reset).
    const Outcome again = runOnce(data, size);
    check(again.status == first.status, "the same keys ended with another status");
    check(sameScreen(again.screen, first.screen), "the same keys left another screen");
    return 0;
}

// The whole program over random keystroke streams: the bytes are what a
// script on standard input would send, decoded by the untimed key decoder
// and intercepted one key press at a time whenever the console waits for a
// key, over an in-memory display (the headless platform's way, without the
// file descriptor).
//
// Checked beyond "no crash, no undefined behaviour, no uncaught exception":
// - the program ends with a status it can end with: 0 (F10, Ctrl+Break,
//   the end of the input), 5, 6 or 11 (a run-time error report);
// - once the feeder has said the input ended, it is never asked again (the
//   program ends at the next key wait); a run that does not end at all is
//   caught by libFuzzer's -timeout;
// - the cursor and every cell's colours stay in range;
// - the same bytes read by the headless platform from a file give the same
//   status and the same screen: its feeder agrees with the one here, and
//   nothing carries over from one run to the next beyond the reset.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "calc/run_state.h"
#include "console/console.h"
#include "console/display.h"
#include "console/float_fault.h"
#include "console/keyboard.h"
#include "console/keystroke.h"
#include "console/screen.h"
#include "console/traps.h"
#include "platform/headless.h"
#include "platform/key_decoder.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_program: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

class MemoryDisplay : public Display {
public:
    void present(Screen& screen) override { screen.dirtyRows = 0; }
    void repaint(Screen& screen) override { screen.dirtyRows = 0; }
};

// Key presses from the bytes: one intercepted per call, false once the
// input has ended and every press of it has been taken.
class BytesFeeder {
public:
    BytesFeeder(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool next() {
        check(!ended_, "the feeder was asked again after the input ended");
        std::vector<KeyPress> decoded;
        while (pending_.empty()) {
            if (pos_ == size_) {
                if (!flushed_) {
                    decoder_.flush(decoded);
                    flushed_ = true;
                }
                if (decoded.empty()) {
                    ended_ = true;
                    return false;
                }
            } else {
                decoder_.feed(data_[pos_++], decoded);
            }
            pending_.insert(pending_.end(), decoded.begin(), decoded.end());
            decoded.clear();
        }
        const KeyPress press = pending_.front();
        pending_.pop_front();
        interceptKeyPress(press);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool flushed_ = false;
    bool ended_ = false;
    KeyDecoder decoder_{KeyDecoder::Mode::kUntimed};
    std::deque<KeyPress> pending_;
};

struct Outcome {
    int status = -1;
    Screen screen;
};

enum class Input { kBytes, kHeadlessFile };

// One run from a console just started, as the program's entry point does it.
Outcome runOnce(const std::uint8_t* data, std::size_t size, Input input) {
    static MemoryDisplay display;
    BytesFeeder feeder(data, size);
    int fd = -1;
    screenReset();
    resetKeyboard();
    resetTraps();
    clearFloatFault();
    setDisplay(&display);
    setRepaintHandler(nullptr);
    if (input == Input::kBytes) {
        setKeyFeeder([&feeder] { return feeder.next(); });
    } else {
        fd = ::memfd_create("keys", MFD_CLOEXEC);
        check(fd >= 0, "no memory file for the headless input");
        check(size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size), "memory file not written");
        check(::lseek(fd, 0, SEEK_SET) == 0, "memory file not rewound");
        startHeadlessInput(fd);
    }
    markStep(0);

    Outcome outcome;
    try {
        initConsole();
        runCalculator();
    } catch (const ProgramEnd& end) {
        outcome.status = end.status;
    }
    setKeyFeeder(nullptr);
    setDisplay(nullptr);
    if (fd >= 0) ::close(fd);
    outcome.screen = theScreen;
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
    return a.row == b.row && a.col == b.col && a.wrapPending == b.wrapPending &&
           a.cursorVisible == b.cursorVisible && a.currentAttribute == b.currentAttribute;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Outcome first = runOnce(data, size, Input::kBytes);
    const int s = first.status;
    check(s == 0 || s == 5 || s == 6 || s == 11, "the program ended with a status it cannot end with");
    checkScreen(first.screen);

    const Outcome headless = runOnce(data, size, Input::kHeadlessFile);
    check(headless.status == first.status, "the headless input ended with another status");
    check(sameScreen(headless.screen, first.screen), "the headless input left another screen");
    return 0;
}

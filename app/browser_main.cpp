// The program's entry point in a web page (build/web/pipehead.html): the
// browser host, the console's start-up and the calculator, run again each
// time the user asks for it once a run has ended. Every run keeps its
// record (the snapshots --record writes) in the page's memory, for "Save
// record".
#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <string>

#include "app/program_run.h"
#include "app/run_recording.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/browser/browser_host.h"

namespace {

// In the page's own file system, which lives as long as the page.
constexpr const char* kRecordPath = "/pipehead-record.txt";

// A new run starts as a new program would: no keys left over, a blank screen,
// an empty record.
void prepareRun() {
    discardQueuedKeystrokes();
    emptyOneKeyBuffer();
    theScreen = Screen{};
    ::unlink(kRecordPath);
    openRecording(kRecordPath, true);
    startRecording();
}

}  // namespace

extern "C" {
// The record of the run so far (or of the run that has ended).
EMSCRIPTEN_KEEPALIVE const char* pipehead_record_text() {
    static std::string text;
    text.clear();
    const int fd = ::open(kRecordPath, O_RDONLY);
    char block[4096];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(n));
    if (fd >= 0) ::close(fd);
    return text.c_str();
}
}

int main() {
    std::set_terminate(dieOfUncaughtException);
    BrowserDisplay display;
    setDisplay(&display);
    startBrowserInput();
    for (;;) {
        prepareRun();
        waitForStartAgain(finishRecording(runProgram()));
    }
}

#include "platform/browser/browser_host.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/traps.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/windows/key_translate.h"

// --- the page's side (page.js keeps Module.page) ---

// The next key event waiting in the page, packed (virtual key, character
// << 16, control state << 32, scan code << 41), or -1 when none waits.
EM_JS(double, pageTakeKeyEvent, (), { return Module.page.takeKeyEvent(); });
EM_JS(int, pageKeyEventWaiting, (), { return Module.page.keyEventWaiting() ? 1 : 0; });
// Suspends the program until a key event waits.
EM_ASYNC_JS(void, pageWaitForKeyEvent, (), { await Module.page.keyEventWaits(); });
// Suspends the program for one turn of the page's own tasks.
EM_ASYNC_JS(void, pageYield, (), { await Module.page.yieldToPage(); });
// The cells (character, attribute) of the 25 rows and the cursor.
EM_JS(void, pagePaint, (const std::uint8_t* cells, int row, int col, int cursorVisible),
      { Module.page.paint(cells, row, col, cursorVisible); });
// Whether the user has abandoned the run for a new one.
EM_JS(int, pageRunAbandoned, (), { return Module.page.runAbandoned() ? 1 : 0; });
EM_JS(void, pageProgramEnded, (int status), { Module.page.programEnded(status); });
// Suspends until the user asks for a new run; whether it replays answers.
EM_ASYNC_JS(int, pageWaitForNextRun, (), { return await Module.page.nextRunAsked(); });
// The path of the answers the page loaded, into `path` (`size` bytes).
EM_JS(void, pageReplayPath, (char* path, int size), { stringToUTF8(Module.page.replayPath, path, size); });

namespace {

// One byte of a cell's colours: the foreground in bits 0-3, the background
// in 4-6, blink in 7.
std::uint8_t packedAttribute(const CellAttribute& a) {
    return static_cast<std::uint8_t>((a.fg & 15) | (a.bg & 7) << 4 | (a.blink ? 0x80 : 0));
}

ConsoleKeyEvent unpackKeyEvent(double packed) {
    const auto bits = static_cast<std::uint64_t>(packed);
    ConsoleKeyEvent e;
    e.virtualKey = static_cast<std::uint16_t>(bits & 0xffff);
    e.character = static_cast<char16_t>(bits >> 16 & 0xffff);
    e.controlState = static_cast<std::uint32_t>(bits >> 32 & 0x1ff);
    e.scanCode = static_cast<std::uint16_t>(bits >> 41 & 0xff);
    return e;
}

// Intercepts the presses of one key event (most stand for one press, a
// modifier alone for none); false while no event waits.
bool interceptOneKeyEvent() {
    const double packed = pageTakeKeyEvent();
    if (packed < 0) return false;
    for (const KeyPress& press : translateKeyEvent(unpackKeyEvent(packed))) interceptKeyPress(press);
    return true;
}

}  // namespace

void BrowserDisplay::flush(const Screen& screen) {
    if (pageKeyEventWaiting()) return;  // shown once the keys typed ahead are taken
    finish(screen);
}

void BrowserDisplay::finish(const Screen& screen) {
    shown_ = screen;
    packCells(screen, cells_);
    pagePaint(cells_, screen.row, screen.col, screen.cursorVisible ? 1 : 0);
}

void packCells(const Screen& screen, std::uint8_t* out) {
    for (int r = 1; r <= kScreenRows; ++r)
        for (int c = 1; c <= kScreenCols; ++c) {
            const ScreenCell& cell = screen.at(r, c);
            *out++ = cell.ch;
            *out++ = packedAttribute(cell.attr);
        }
}

bool BrowserHost::yieldWhenDue() {
    const double now = emscripten_get_now();
    if (now - lastTurn_ < kTurnMs) return false;
    if (now - lastShown_ >= kShowMs) {
        display_.showNow();
        lastShown_ = now;
    }
    pageYield();
    lastTurn_ = emscripten_get_now();
    if (pageRunAbandoned()) endProgram();
    return true;
}

// One key event's presses (the console's wait comes again for the next). A
// turn of the page's comes first when one is due; what it brought (a
// Ctrl+Break) is then looked at before the next key.
void BrowserHost::waitForInput() {
    if (pageKeyEventWaiting()) {
        if (!yieldWhenDue()) interceptOneKeyEvent();
        return;
    }
    pageWaitForKeyEvent();
    lastTurn_ = emscripten_get_now();
    if (pageRunAbandoned()) endProgram();
    interceptOneKeyEvent();
}

BrowserHost& thePage() {
    static BrowserHost page;  // as long as the page; page.js reaches it through the functions below
    return page;
}

std::string waitForNextRun(int status) {
    if (!pageRunAbandoned()) pageProgramEnded(status);
    if (pageWaitForNextRun() == 0) return std::string();
    char path[1024];
    pageReplayPath(path, sizeof path);
    return path;
}

// --- what page.js asks of the program ---
extern "C" {

// The glyph of a character code, as UTF-8 (the page's table is built from it).
EMSCRIPTEN_KEEPALIVE const char* pipehead_glyph(int code) { return cp437Glyph(static_cast<std::uint8_t>(code)); }

// How many key presses the fields of a key event stand for: the page takes
// (and keeps from the browser) only the keys that give the program one.
EMSCRIPTEN_KEEPALIVE int pipehead_key_presses(double packed) {
    return static_cast<int>(translateKeyEvent(unpackKeyEvent(packed)).size());
}

// Intercepts the presses of a key event now, ahead of the events that wait,
// when the interception consumes every one of them (Ctrl+Break, F10 while
// its trap is set); 1 when it did, 0 (nothing done) otherwise.
EMSCRIPTEN_KEEPALIVE int pipehead_intercept_at_once(double packed) {
    const std::vector<KeyPress> presses = translateKeyEvent(unpackKeyEvent(packed));
    if (presses.empty()) return 0;
    for (const KeyPress& press : presses)
        if (!interceptionConsumes(press)) return 0;
    for (const KeyPress& press : presses) interceptKeyPress(press);
    return 1;
}

// The screen the page shows, as a headless run writes it: 25 lines,
// trailing blanks removed.
EMSCRIPTEN_KEEPALIVE const char* pipehead_screen_text() {
    static std::string text;
    text = screenAsText(thePage().shownScreen(), true);
    return text.c_str();
}

// Whether the program waits in an entry with nothing typed (where Tab leaves
// the screen for the page's buttons).
EMSCRIPTEN_KEEPALIVE int pipehead_entry_empty() { return entryIsEmpty() ? 1 : 0; }
}

// Prompted line entry: the prompt and "? ", a one-line editor on the text
// screen, the line end, then one item converted from the typed line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/console_observer.h"
#include "console/display.h"
#include "console/number_parse.h"
#include "console/screen.h"

namespace {

// ---------------------------------------------------------------- the entry line

// The current console's one entry line (console_state.h).
EntryLine& entryLine() { return console().entryLine; }

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEsc = 27;

// ---------------------------------------------------------------- the editor

// One cell back from the cursor: over a row start to column 80 of the row
// above, and out of a pending wrap to column 80 of row 25.
void stepCursorBack() {
    Screen& s = theScreen();
    if (s.wrapPending) {
        s.wrapPending = false;
        s.row = kScreenRows;
        s.col = kScreenCols;
    } else if (s.col == 1) {
        --s.row;
        s.col = kScreenCols;
    } else {
        --s.col;
    }
}

// Removes the last character and blanks its cell. At row 1, column 1 there
// is no cell to go back to, so nothing happens and the character stays.
void eraseLastCharacter() {
    if (entryLine().length == 0) return;
    if (theScreen().row == 1 && theScreen().col == 1) return;
    --entryLine().length;
    stepCursorBack();
    // Written as a run, the blank may leave a pending wrap at the screen's
    // last cell; the second step back takes it out again.
    screenWriteRun(" ");
    stepCursorBack();
}

void appendCharacter(std::uint8_t code) {
    if (entryLine().length == EntryLine::kCapacity) return;  // ignored without any sign
    const char c = static_cast<char>(code);
    entryLine().chars[entryLine().length++] = c;
    screenWriteRun(std::string_view(&c, 1));  // control codes and code 0 are shown as cells
}

void handleKeystroke(Keystroke key) {
    if (key.ch == kBackspace || (key.ch == 0 && key.scan == scan::kLeft)) {
        eraseLastCharacter();
    } else if (key.ch == kEsc) {
        for (std::size_t i = entryLine().length; i > 0; --i) eraseLastCharacter();
    } else {
        appendCharacter(key.ch);  // an extended key appends its code 0
    }
}

// Fills the entry line from the keyboard until Enter; the cursor shows for
// the time of the entry only. Each keystroke handled is presented once; the
// last one, Enter, is presented by the caller together with the line end.
void editLine() {
    entryLine().length = 0;
    // Over also when the program ends inside the entry.
    struct Editing {
        Editing() { entryLine().editing = true; }
        ~Editing() { entryLine().editing = false; }
    } editing;
    const bool wasHidden = !theScreen().cursorVisible;
    theScreen().cursorVisible = true;
    presentScreen();  // the prompt, with the cursor after it
    for (;;) {
        const Keystroke key = waitForKeystroke();  // a pending break ends the program here
        if (key.ch == kEnter) break;
        handleKeystroke(key);
        presentScreen();
    }
    if (wasHidden) theScreen().cursorVisible = false;
}

// ---------------------------------------------------------------- prompt and entry

// The prompt and "? " as one character run (no fit rule: a prompt wraps
// where it stands), the editor, and the line end after Enter.
void promptAndEdit(std::string_view prompt) {
    std::string run(prompt);
    run += "? ";
    screenWriteRun(run);
    if (ConsoleObserver* observer = console().observer) {
        observer->questionAsked(prompt, theScreen());
        observer->answerWanted(prompt);
    }
    editLine();
    if (ConsoleObserver* observer = console().observer) observer->answerGiven(prompt, entryLine().text());
    screenLineEnd();
    presentScreen();
}

}  // namespace

float inputNumber(std::string_view prompt) {
    promptAndEdit(prompt);
    std::size_t pos = 0;
    return roundEntryToSingle(parseNumber(entryLine().text(), pos));
}

std::string inputText(std::string_view prompt) {
    promptAndEdit(prompt);
    std::size_t pos = 0;
    return parseTextItem(entryLine().text(), pos);
}

bool entryIsEmpty() {
    const Console* c = currentConsole.load();  // none between two runs
    return c && c->entryLine.editing && c->entryLine.length == 0;
}

bool textEquals(std::string_view a, std::string_view b) { return a.size() == b.size() && a == b; }

// What the console needs from a display: to be shown the screen model after
// every console operation. The displays: the terminal renderer
// (platform/renderer), the Windows console's (platform/windows/
// console_display), the web page's (platform/browser/browser_host), the
// headless one (platform/headless, which draws nothing), and the tests'
// in-memory ones.
#pragma once

#include "console/screen.h"

class Display {
public:
    virtual ~Display() = default;
    // The model has changed. A display may show it at once, or only at the
    // next flush (a terminal does: what nobody can look at is not sent).
    // The model's dirty rows say which rows changed since the last present;
    // they are a hint, cleared by the console afterwards, never by a display.
    virtual void present(const Screen& screen) = 0;
    // Draw everything again (after a resize or a resume), at the latest at
    // the next flush.
    virtual void repaint(const Screen& screen) = 0;
    // Show the model as it stands now, before the program waits for a key
    // or ends.
    virtual void flush(const Screen& screen) { (void)screen; }
    // The program ends: flush, giving a terminal that does not take output
    // only a short time, after which the rest is dropped.
    virtual void finish(const Screen& screen) { flush(screen); }
};

// The current console's display (console_state.h; nullptr shows nothing):
// Presents the screen on it (the last step of every console
// operation that changed it), then clears the model's dirty rows.
void presentScreen();
// Repaints the screen on the current display (at the wait, once a host has
// asked for it with requestRepaint), then clears the model's dirty rows.
void repaintScreen();
// Brings the display up to date with the model: called right before the
// program blocks for a key, and before it ends, so every change is shown
// whenever the user can look at it. While keys are already waiting
// nothing calls it, and a terminal is sent no frame nobody could see.
void flushDisplay();
// The last flush, when the program ends (see Display::finish).
void finishDisplay();

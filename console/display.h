// What the console needs from a display: to be shown the screen model after
// every console operation. The terminal renderer, the headless platform and
// the tests' in-memory display implement it.
#pragma once

#include "console/screen.h"

class Display {
public:
    virtual ~Display() = default;
    // Bring what is shown up to date with the model (one write of only the
    // changed cells for a terminal). The model's dirty rows say which rows
    // changed since the last present; they are a hint, cleared by the
    // console afterwards, never by a display.
    virtual void present(const Screen& screen) = 0;
    // Draw everything again (after a resize or a resume).
    virtual void repaint(const Screen& screen) = 0;
};

// The display the console presents to; nullptr shows nothing.
void setDisplay(Display* display);
// Presents the screen on the current display (the last step of every console
// operation that changed it), then clears the model's dirty rows.
void presentScreen();
// Repaints the screen on the current display (the platform's repaint
// handler), then clears the model's dirty rows.
void repaintScreen();

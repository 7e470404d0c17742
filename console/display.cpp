// The console's binding to its display. The dirty rows are the model's own
// bookkeeping: taken here after every present, whatever the display does.
#include "console/display.h"

namespace {

Display* display = nullptr;

}  // namespace

void setDisplay(Display* d) { display = d; }

void presentScreen() {
    if (display) display->present(theScreen);
    theScreen.dirtyRows = 0;
}

void repaintScreen() {
    if (display) display->repaint(theScreen);
    theScreen.dirtyRows = 0;
}

void flushDisplay() {
    if (display) display->flush(theScreen);
}

void finishDisplay() {
    if (display) display->finish(theScreen);
}

// The console's binding to its display. The dirty rows are the model's own
// bookkeeping: taken here after every present, whatever the display does.
#include "console/display.h"

#include "console/console_state.h"

void presentScreen() {
    Console& c = console();
    if (c.display) c.display->present(c.screen);
    c.screen.dirtyRows = 0;
}

void repaintScreen() {
    Console& c = console();
    if (c.display) c.display->repaint(c.screen);
    c.screen.dirtyRows = 0;
}

void flushDisplay() {
    Console& c = console();
    if (c.display) c.display->flush(c.screen);
}

void finishDisplay() {
    Console& c = console();
    if (c.display) c.display->finish(c.screen);
}

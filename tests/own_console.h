// A console of the test's own, current for the test's length: for tests of
// helpers that record an arithmetic fault or touch the screen model without
// a whole dialogue.
#pragma once

#include <gtest/gtest.h>

#include "console/console_state.h"

class WithOwnConsole : public ::testing::Test {
protected:
    Console console_;
    CurrentConsole current_{console_};
};

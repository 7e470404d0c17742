// The title, column and separator lines shared by the calculator screen and
// the help screen, and the steps that draw them.
#pragma once

#include <string_view>

#include "calc/step_positions.h"

inline constexpr std::string_view kRevisionText = "rev 7-09-02";

inline constexpr std::string_view kTitleLine =
    "-------------------- Piping Head Loss and Pumping Power -------------------";
// Followed by the revision text from column 65, so that the two fill
// columns 1 to 75.
inline constexpr std::string_view kAuthorLine = "F10 ^ to exit               by Zerbanquilotten                  ";
inline constexpr std::string_view kColumnsLine =
    "----------- Input Data ------------   --------------- Output --------------";
inline constexpr std::string_view kSeparatorLine =
    "---------------------------------------------------------------------------";

static_assert(kTitleLine.size() == 75 && kColumnsLine.size() == 75 && kSeparatorLine.size() == 75);
static_assert(kAuthorLine.size() + kRevisionText.size() == 75);

// Rows 1 and 2 of both screens, from the cursor at row 1, column 1: the
// title in 11, then the author line and the revision text in 12. Two steps,
// the two positions of `positions`.
void drawTitleLines(StepPositions positions);

// The separator line in 11 across `row`, then back to 7 (part of the
// caller's step).
void drawSeparator(int row);

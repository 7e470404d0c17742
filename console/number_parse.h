// The conversion of a typed entry line: one number or one text item read at
// a read position. Nothing typed is ever rejected; what cannot be read
// gives 0 or the empty text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/ext.h"

// Reads one number at `pos` (blanks first skipped), decimal or in the `&`
// radix forms, and leaves `pos` after what it used. The value is extended;
// a decimal position of 4933 or more gives 2^127, of -4933 or less zero.
numeric::Ext parseNumber(std::string_view line, std::size_t& pos);

// Reads one answer text at `pos`: a quoted item up to the next quote (or the
// end), otherwise everything up to the first comma, trailing blanks kept.
std::string parseTextItem(std::string_view line, std::size_t& pos);

// The store of an entered number into single precision: rounded to nearest.
// A finite magnitude that rounds beyond the single range records the
// overflow fault and gives the infinity of its sign; one too small becomes
// the nearest single (maybe zero) without a fault.
float roundEntryToSingle(numeric::Ext value);

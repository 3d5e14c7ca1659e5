#pragma once
// The note lines of the stock-in kinds.
#include <vector>

#include "notes/note_lines.h"

namespace notes {

// The stock-in note and the stocktaking gain note: the five standard lines, each with a hidden
// initials box (Text62, Text68, Text73, Text77, Text84).
std::vector<LineBoxes> stockInLines();

// The half-page stock-in note: ten lines (the standard five, then lines 6 to 10 on Command2,
// Command13, Command16, Command17, Command18), hidden name and specification Text106 to Text127
// (no initials). Lines 2 to 5 are taken by their quantity, lines 6 to 10 by their unit price.
std::vector<LineBoxes> halfPageLines();

}  // namespace notes

#pragma once
// The note lines of the delivery note on pre-printed stationery.
#include <QStringList>
#include <vector>

#include "notes/note_lines.h"

namespace notes {

// The five standard lines with the hidden name and specification Text107/Text108,
// Text109/Text110, Text111/Text112, Text113/Text116 and Text117/Text118.
std::vector<LineBoxes> preprintedLines();
// The catalogue picker's keys of the five lines, "货单格式套打1" to "货单格式套打5".
QStringList preprintedPickerKeys();

}  // namespace notes

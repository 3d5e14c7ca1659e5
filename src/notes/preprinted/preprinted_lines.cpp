#include "notes/preprinted/preprinted_lines.h"

#include "notes/note_picker_keys.h"

namespace notes {

std::vector<LineBoxes> preprintedLines() {
  std::vector<LineBoxes> lines = standardNoteLines();
  const char* hiddenBoxes[5][2] = {{"Text107", "Text108"},
                                   {"Text109", "Text110"},
                                   {"Text111", "Text112"},
                                   {"Text113", "Text116"},
                                   {"Text117", "Text118"}};
  for (size_t k = 0; k < lines.size(); ++k) {
    lines[k].hiddenName = QString::fromLatin1(hiddenBoxes[k][0]);
    lines[k].hiddenSpecification = QString::fromLatin1(hiddenBoxes[k][1]);
  }
  return lines;
}

QStringList preprintedPickerKeys() {
  QStringList keys;
  for (int k = 1; k <= 5; ++k) keys << QStringLiteral("货单格式套打%1").arg(k);
  return keys;
}

namespace {
// The catalogue picker's keys: no remark, the focus left where it is.
std::vector<pickers::CallerKey> preprintedKeys() {
  return lineKeys("stjyx6", preprintedPickerKeys(), preprintedLines(),
                  {.remark = false, .focusQuantity = false});
}
}  // namespace

LEDGER_PICKER_KEYS(stjyx6, "pmggxz", "stjyx6", preprintedKeys);

}  // namespace notes

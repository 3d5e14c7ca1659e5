#pragma once
// The print settings of the delivery note on pre-printed stationery, the 30 keys of tjyxtd.ini:
// 28 offsets in twips (shown on the settings tab in millimetres), the maker choice and the
// default remark. The offsets stand on the tab in two blocks: the left one a row per printed
// field or note line with a left/right and an up/down box (the note lines 2 to 5 an up/down box
// only), the right one a row per line column with a left/right box.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "notes/print_settings.h"

namespace notes {

struct OffsetRow {
  QString caption;
  QString xBox, xKey;  // empty where the row has no left/right box
  QString yBox, yKey;  // empty where the row has no up/down box
};
// The rows by what they move; each key is written here once, and the blocks and the page take it
// from its row.
struct PreprintedOffsets {
  OffsetRow whole, number, customer, date;
  // The note lines' item numbers: line 1 left/right and up/down (its left/right moves the item
  // number column), lines 2 to 5 up/down; each line's up/down moves the whole line.
  OffsetRow lines[5];
  OffsetRow capitals, total, remark, maker;
  // The line columns after the item number, left/right.
  OffsetRow name, unit, quantity, unitPrice, amount, lineRemark;
};
const PreprintedOffsets& preprintedOffsets();
const std::vector<OffsetRow>& preprintedLeftBlock();
const std::vector<OffsetRow>& preprintedRightBlock();

// The 28 offsets as (box, key), in the order in which they are read, shown and written.
const std::vector<std::pair<QString, QString>>& preprintedOffsetBoxes();
QStringList preprintedOffsetKeys();

// The maker choice ("1": the maker box keeps the own contact at load), held in the hidden Text74
// that Option1 and Option2 set, and the default remark, in Text48.
inline const QString kPreprintedMakerKey = QStringLiteral("text105");
inline const QString kPreprintedRemarkKey = QStringLiteral("text106");
// The 30 keys as the form's settings set: the offsets, then the maker choice and the default
// remark, every one written by 保存 from its box, which puts nothing into the note.
SettingsSet preprintedSettingsSet();

}  // namespace notes

#pragma once
// Writing a workbook (.xlsx) of one sheet: captions in row 1, then one row per record, every cell
// the text it is given (numbers held as text stay the text shown), except in the columns named as
// numbers, where a text that reads wholly as a finite number is written as that number. The sheet is written row by
// row in constant memory, so a hundred thousand rows cost no more memory than a hundred.
//
// The workbook is written to a temporary file beside the target and renamed into place only when
// it is complete: a failed save (a folder, a missing or unwritable folder, a full disk) leaves no
// partial file and keeps a file already there. A link at the target is refused, as the backup
// refuses one, and neither it nor the file it names is written. A sheet larger than a workbook can hold is refused
// before anything is written.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace workbook {

// A sheet's limits, the caption row included.
inline constexpr qint64 kMaxRows = 1'048'576;
inline constexpr int kMaxColumns = 16'384;
// The most characters a cell holds.
inline constexpr int kMaxCellText = 32'767;

struct Sheet {
  QStringList captions;  // row 1
  qint64 rowCount = 0;   // rows below the captions
  // Up to `count` rows from index `from` (0-based, below the captions), each as its cell texts.
  // Asked for in order, each row once. May throw std::exception (the save then fails with its
  // text).
  std::function<std::vector<QStringList>(qint64 from, int count)> rows;
  // Columns (0-based) whose cells are written as numbers where their text reads wholly as one.
  std::vector<int> numberColumns;
};

struct SaveResult {
  bool ok = false;
  QString error;  // why it failed, for the user (Chinese)
  // Not ok, yet the workbook is written under its name: only the disk did not confirm its folder
  // (`error` says so).
  bool written = false;
};

// Why a sheet of this size cannot be written ("" when it fits).
QString sizeRefusal(qint64 rowCount, int columnCount);

// Writes `sheet` as the workbook `path`, replacing a file of that name only on success.
SaveResult writeXlsx(const QString& path, const Sheet& sheet);

}  // namespace workbook

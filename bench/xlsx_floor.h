#pragma once
// The floor of an export: libxlsxwriter alone writing the same cells (read beforehand, numbers as
// numbers) in the same constant-memory mode into the same folder. Header only.
#include <xlsxwriter.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/database.h"

namespace bench {

// One cell as the export writes it: its text, or the number it reads wholly as.
struct Cell {
  std::string text;
  std::optional<double> number;
};
using Cells = std::vector<std::vector<Cell>>;

// `captions` as the first row, then the rows `select` returns, the columns at `numberColumns`
// (0-based) as numbers where they read wholly as one, as the export writes them.
inline Cells readCells(db::Database& database, const QString& select, const QStringList& captions,
                       const std::vector<int>& numberColumns = {}) {
  Cells cells(1);
  for (const QString& caption : captions) cells[0].push_back({caption.toStdString(), {}});
  db::Statement read(database, select);
  while (read.step()) {
    std::vector<Cell> row;
    for (int c = 0; c < read.columnCount(); ++c) {
      Cell cell{read.text(c).toStdString(), {}};
      bool ok = false;
      const double value = read.text(c).trimmed().toDouble(&ok);
      const bool numeric = std::find(numberColumns.begin(), numberColumns.end(), c) != numberColumns.end();
      if (numeric && ok && std::isfinite(value)) cell.number = value;
      row.push_back(std::move(cell));
    }
    cells.push_back(std::move(row));
  }
  return cells;
}

// Writes `cells` as the workbook `path`; its time in ms, negative when the library failed.
inline double writeCellsAlone(const QString& path, const Cells& cells) {
  QElapsedTimer timer;
  timer.start();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  options.tmpdir = const_cast<char*>(folder.constData());
  lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
  if (!book) return -1;
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  for (size_t r = 0; r < cells.size(); ++r) {
    for (size_t c = 0; c < cells[r].size(); ++c) {
      const Cell& cell = cells[r][c];
      if (cell.number)
        worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), *cell.number, nullptr);
      else
        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell.text.c_str(), nullptr);
    }
  }
  if (workbook_close(book) != LXW_NO_ERROR) return -1;
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace bench

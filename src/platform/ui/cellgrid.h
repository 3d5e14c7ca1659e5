#pragma once
// A grid of text cells addressed by row and column, with one fixed row (row 0: captions) and one
// fixed column (column 0: row numbers) that stay in view while the rest scrolls. It knows no
// table: cells are set one by one, or the rows below the fixed row come from a row source that is
// read by range into a bounded cache, so a list of 100,000 rows builds no item per cell and its
// memory stays flat however far the user scrolls. Read-only for the user.
//
// Counts include the fixed row and column: a grid of 8 columns and N + 1 rows has the captions
// in row 0 and N rows of data. Widths are in twips. Changing the counts keeps the cells that
// still lie inside the grid.
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/ui/row_cache.h"

class QTableView;

namespace ui {

class CellGrid : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Rows 1 + from … 1 + from + count − 1 (as many as there are), each as its cell texts from
  // column 0 on; a row may hold fewer cells than the grid has columns. May throw std::exception.
  using RowSource = std::function<std::vector<QStringList>(int from, int count)>;
  static constexpr int kBlockRows = RowCache<QStringList>::kBlockRows;
  static constexpr int kCachedBlocks = RowCache<QStringList>::kCachedBlocks;

  // Puts a new cell grid of two rows and two columns into `view` (its previous model dropped).
  static CellGrid* attach(QTableView* view);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  void setRows(int rows);
  void setCols(int cols);
  // A column's width in twips; -1 gives it back the grid's default width.
  void setColWidth(int col, int twips);
  int colWidth(int col) const;  // twips; the default width for a column never set
  // The width in twips a column needs to show `text` whole in the grid's font.
  int widthToShow(const QString& text) const;
  // The current column (kept for a row to come when the grid has no data row). Making a column
  // current scrolls nothing: the columns in view stay in view.
  void setCol(int col);
  int col() const { return col_; }

  // A cell's text: one set with setText, else the row source's, else empty (also outside the grid).
  QString text(int row, int col) const;
  // Sets a cell; a cell outside the grid is ignored.
  void setText(int row, int col, const QString& text);
  // Empties every cell (the fixed ones too) and drops the row source; the counts stay.
  void clear();
  // Cells of the data rows not set one by one come from `source` from now on.
  void setRowSource(RowSource source);

  // Held in memory now: cells set one by one, and rows of the row source in the cache.
  int storedCells() const { return int(cells_.size()); }
  int cachedRows() const { return cache_.cachedRows(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 private:
  explicit CellGrid(QTableView* view);
  static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
  const QStringList* sourceRow(int row) const;
  void applyWidths();
  // The fixed column is a second view over column 0, laid over the left edge of the grid, so
  // that it stays where it is while the other columns scroll under it.
  void buildFixedColumn();
  void placeFixedColumn();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QTableView* view_;
  QTableView* fixed_ = nullptr;
  QWidget* viewport_ = nullptr;  // the view's viewport, watched for its size
  int rows_ = 2, cols_ = 2, col_ = 0;
  QHash<quint64, QString> cells_;
  QHash<int, int> widths_;  // twips, by column
  RowSource source_;
  mutable RowCache<QStringList> cache_;
  mutable bool failed_ = false;  // a read failed: nothing more is read until the next source
};

}  // namespace ui

#pragma once
// Read-only grids over a data source, in two kinds:
// - bindGrid (lists: customers, products, pickers): rows are read page by page as the grid
//   scrolls down (fetch-more), and a click on a row makes it the data source's current record
//   and then calls the form's handler;
// - bindResultGrid (query results, up to millions of rows): the full row count is shown at once
//   and rows are read by range into a bounded cache, so jumping to the end is immediate and
//   memory stays flat however far the user scrolls.
// A read that fails never shows as a shorter list: the grid stops reading and the user is told
// through ui::prompts() (showReadError).
#include <QAbstractTableModel>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

#include "platform/db/datasource.h"
#include "platform/ui/row_cache.h"

class QTableView;

namespace ui {

class DataSourceModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Shows `columns` of the data source (all its columns when empty) under `captions`
  // (the column names when empty).
  DataSourceModel(db::DataSource* source, QStringList columns = {}, QStringList captions = {},
                  QObject* parent = nullptr);
  // Re-reads the data source after it was opened again (a search) or changed.
  void reset();
  // Reads the rows it shows again, as the table holds them now, keeping how many are shown, the
  // selection and the scroll position (a reset when members were removed meanwhile).
  void reread();
  db::DataSource* source() const { return source_; }
  QStringList columns() const { return columns_; }
  // The rowid of a shown row (0 when there is none).
  qint64 rowidAt(int row) const;
  // The rows read so far (the first page after a reset), each with every column of the data
  // source in its column order: what a form shows elsewhere need not be read twice.
  const std::vector<db::DataSource::Row>& rowsRead() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  db::DataSource* source_;
  QStringList columns_, captions_;
  std::vector<int> positions_;
  std::vector<db::DataSource::Row> rows_;
  int next_ = 0;  // the place among the members of the next page
  bool atEnd_ = false;
};

// A bounded cache of a data source's rows for a result grid: blocks of kBlockRows rows, at most
// kCachedBlocks of them, the least recently used one dropped first.
class ResultGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kBlockRows = RowCache<db::DataSource::Row>::kBlockRows;
  static constexpr int kCachedBlocks = RowCache<db::DataSource::Row>::kCachedBlocks;

  ResultGridModel(db::DataSource* source, QStringList columns = {}, QStringList captions = {},
                  QObject* parent = nullptr);
  // Counts the rows again and empties the cache (after the data source was opened again).
  void reset();
  // Reads the rows it shows again, as the table holds them now (a row removed elsewhere meanwhile
  // no longer shows, as a report or an export of the result leaves it out), keeping the count,
  // the selection and the scroll position.
  void reread();
  db::DataSource* source() const { return source_; }
  QStringList columns() const { return columns_; }
  // Rows held in the cache now.
  int cachedRows() const { return cache_.cachedRows(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 private:
  const db::DataSource::Row* row(int index) const;
  void failed(const std::exception& error) const;

  db::DataSource* source_;
  QStringList columns_, captions_;
  std::vector<int> read_;    // the table's columns read, in order
  std::vector<int> places_;  // per grid column: its place among those read, or -1
  int count_ = 0;
  mutable RowCache<db::DataSource::Row> cache_;
  mutable bool failed_ = false;  // a read failed: nothing more is read until reset()
};

// Tells the user that rows could not be read: for a damaged file "数据库已损坏…" with the way
// to the repair and the restore, otherwise the reason. Shown through ui::prompts(); a mistake
// of the program's own is reported as the application's guard reports it.
void showReadError(const std::exception& error);
// The same once control is back in the event loop (`context` still there): from inside a view's
// painting or layout a message box would run an event loop there.
void showReadErrorLater(QObject* context, const std::exception& error);

// Binds a grid to a data source (again after each search: call with the same arguments, or
// model->reset()). onRowClicked runs after the clicked row became current; may be empty.
DataSourceModel* bindGrid(QTableView* grid, db::DataSource* source, QStringList columns = {},
                          QStringList captions = {}, std::function<void()> onRowClicked = {});
// Binds a grid to a query result, which may hold a million rows (again after each query: call
// with the same arguments, or model->reset()). It knows the row count at once and keeps a
// bounded cache of rows read by range (ResultGridModel), so jumping to the end is immediate and
// memory stays flat while scrolling. A click on a row does nothing.
QAbstractTableModel* bindResultGrid(QTableView* grid, db::DataSource* source,
                                    QStringList columns = {}, QStringList captions = {});
// Makes a bound grid read the rows it shows again (DataSourceModel::reread,
// ResultGridModel::reread): for a form that becomes active again after another form changed
// the table.
void rereadGrid(QTableView* grid);
// Sets the widths of a grid's first columns, in twips.
void setColumnWidths(QTableView* grid, const std::vector<int>& twips);
// The same, each width narrowed by one factor where together they are wider than the grid holds
// beside the scroll bar of a long list: a sideways scroll bar would hide a row of a short grid.
void fitColumnWidths(QTableView* grid, const std::vector<int>& twips);

}  // namespace ui

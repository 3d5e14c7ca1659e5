#pragma once
// A read-only grid over a data source. Rows are read on demand as the grid scrolls, so a grid
// over a million rows opens as fast as one over ten. A click on a row makes it the data
// source's current record and then calls the form's handler.
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/db/datasource.h"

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
  bool atEnd_ = false;
};

// Binds a grid to a data source (again after each search: call with the same arguments, or
// model->reset()). onRowClicked runs after the clicked row became current; may be empty.
DataSourceModel* bindGrid(QTableView* grid, db::DataSource* source, QStringList columns = {},
                          QStringList captions = {}, std::function<void()> onRowClicked = {});
// Binds a grid to a query result, which may hold a million rows (again after each query: call
// with the same arguments). It knows the row count at once and keeps a bounded cache of rows
// read by range, so jumping to the end is immediate and memory stays flat while scrolling. A
// click on a row does nothing.
QAbstractTableModel* bindResultGrid(QTableView* grid, db::DataSource* source,
                                    QStringList columns = {}, QStringList captions = {});
// Sets the widths of a grid's first columns, in twips.
void setColumnWidths(QTableView* grid, const std::vector<int>& twips);

}  // namespace ui

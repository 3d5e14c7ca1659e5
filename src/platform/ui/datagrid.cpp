#include "platform/ui/datagrid.h"

#include <QHeaderView>
#include <QTableView>

#include "platform/ui/controls.h"

namespace ui {
namespace {
constexpr int kPage = 200;
}

DataSourceModel::DataSourceModel(db::DataSource* source, QStringList columns, QStringList captions,
                                 QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)), captions_(std::move(captions)) {
  if (columns_.isEmpty()) columns_ = source_->columns();
  if (captions_.isEmpty()) captions_ = columns_;
  QStringList all = source_->columns();
  for (const QString& c : columns_) positions_.push_back(int(all.indexOf(c)));
  reset();
}

void DataSourceModel::reset() {
  beginResetModel();
  rows_.clear();
  atEnd_ = false;
  rows_ = source_->rows(0, kPage);
  atEnd_ = int(rows_.size()) < kPage;
  endResetModel();
}

void DataSourceModel::reread() {
  if (rows_.empty()) return reset();
  std::vector<db::DataSource::Row> fresh = source_->rows(0, int(rows_.size()));
  if (fresh.size() != rows_.size()) return reset();
  rows_ = std::move(fresh);
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int DataSourceModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int DataSourceModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DataSourceModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const auto& row = rows_[size_t(index.row())];
  int pos = positions_[size_t(index.column())];
  if (pos < 0 || pos >= row.fields.size()) return {};
  return row.fields[pos];
}

QVariant DataSourceModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Horizontal) return section < captions_.size() ? captions_[section] : QVariant();
  return {};
}

bool DataSourceModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

void DataSourceModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || atEnd_) return;
  auto more = source_->rows(int(rows_.size()), kPage);
  atEnd_ = int(more.size()) < kPage;
  if (more.empty()) return;
  beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size()) - 1);
  for (auto& r : more) rows_.push_back(std::move(r));
  endInsertRows();
}

qint64 DataSourceModel::rowidAt(int row) const {
  return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)].rowid : 0;
}

DataSourceModel* bindGrid(QTableView* grid, db::DataSource* source, QStringList columns, QStringList captions,
                          std::function<void()> onRowClicked) {
  if (auto* old = qobject_cast<DataSourceModel*>(grid->model()); old && old->source() == source &&
                                                                 (columns.isEmpty() || old->columns() == columns)) {
    old->reset();
    return old;
  }
  auto* model = new DataSourceModel(source, std::move(columns), std::move(captions), grid);
  QAbstractItemModel* previous = grid->model();
  grid->setModel(model);
  if (previous && previous->parent() == grid) previous->deleteLater();
  QObject::connect(grid, &QTableView::clicked, model, [model, onRowClicked](const QModelIndex& index) {
    qint64 rowid = model->rowidAt(index.row());
    if (rowid && model->source()->moveToRowid(rowid) && onRowClicked) onRowClicked();
  });
  return model;
}

void setColumnWidths(QTableView* grid, const std::vector<int>& twips) {
  for (int i = 0; i < int(twips.size()); ++i) grid->setColumnWidth(i, px(twips[i]));
}

QAbstractTableModel* bindResultGrid(QTableView* grid, db::DataSource* source, QStringList columns,
                                    QStringList captions) {
  return bindGrid(grid, source, std::move(columns), std::move(captions));
}

}  // namespace ui

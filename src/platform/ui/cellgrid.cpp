#include "platform/ui/cellgrid.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMetaObject>
#include <QPalette>
#include <QTableView>
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"

namespace ui {

// Row 0 is the table view's horizontal header, so that it stays in view; column 0 is the first
// column of cells, painted in the button face like the header.
CellGrid::CellGrid(QTableView* view) : QAbstractTableModel(view), view_(view) {}

CellGrid* CellGrid::attach(QTableView* view) {
  auto* grid = new CellGrid(view);
  QAbstractItemModel* previous = view->model();
  view->setModel(grid);
  if (previous && previous->parent() == view) previous->deleteLater();
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  view->horizontalHeader()->setSectionsClickable(false);
  view->horizontalHeader()->setMinimumSectionSize(1);
  grid->applyWidths();
  return grid;
}

void CellGrid::setRows(int rows) {
  rows = std::max(rows, 1);
  if (rows == rows_) return;
  beginResetModel();
  for (auto it = cells_.begin(); it != cells_.end();) {
    it = int(it.key() >> 32) >= rows ? cells_.erase(it) : std::next(it);
  }
  rows_ = rows;
  endResetModel();
}

void CellGrid::setCols(int cols) {
  cols = std::max(cols, 1);
  if (cols == cols_) return;
  beginResetModel();
  for (auto it = cells_.begin(); it != cells_.end();) {
    it = int(it.key() & 0xffffffffu) >= cols ? cells_.erase(it) : std::next(it);
  }
  cols_ = cols;
  endResetModel();
  applyWidths();
}

void CellGrid::setColWidth(int col, int twips) {
  if (twips < 0) {
    widths_.remove(col);
  } else {
    widths_.insert(col, twips);
  }
  applyWidths();
}

int CellGrid::colWidth(int col) const {
  const int fallback = view_->horizontalHeader()->defaultSectionSize() * 15;
  return widths_.value(col, fallback);
}

void CellGrid::applyWidths() {
  QHeaderView* header = view_->horizontalHeader();
  for (int c = 0; c < cols_; ++c) {
    header->resizeSection(c, widths_.contains(c) ? px(widths_.value(c)) : header->defaultSectionSize());
  }
}

void CellGrid::setCol(int col) {
  col_ = std::clamp(col, 0, cols_ - 1);
  if (rows_ > 1) view_->setCurrentIndex(index(0, col_));
}

QString CellGrid::text(int row, int col) const {
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return {};
  const auto it = cells_.constFind(key(row, col));
  if (it != cells_.constEnd()) return *it;
  if (row == 0) return {};
  const QStringList* cells = sourceRow(row);
  return cells && col < cells->size() ? cells->at(col) : QString();
}

void CellGrid::setText(int row, int col, const QString& text) {
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return;
  cells_.insert(key(row, col), text);
  if (row == 0) {
    emit headerDataChanged(Qt::Horizontal, col, col);
  } else {
    emit dataChanged(index(row - 1, col), index(row - 1, col));
  }
}

void CellGrid::clear() {
  beginResetModel();
  cells_.clear();
  source_ = nullptr;
  cache_.clear();
  endResetModel();
}

void CellGrid::setRowSource(RowSource source) {
  beginResetModel();
  source_ = std::move(source);
  cache_.clear();
  failed_ = false;
  endResetModel();
}

const QStringList* CellGrid::sourceRow(int row) const {
  if (!source_ || failed_) return nullptr;
  try {
    return cache_.row(row - 1, source_);
  } catch (const std::exception& e) {
    failed_ = true;
    // Not from inside the view's painting: the message waits for the event loop.
    QMetaObject::invokeMethod(
        const_cast<CellGrid*>(this),
        [text = readErrorText(e)] { inform(text, QStringLiteral("提示"), Icon::Critical); },
        Qt::QueuedConnection);
    return nullptr;
  }
}

int CellGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_ - 1; }

int CellGrid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant CellGrid::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return text(index.row() + 1, index.column());
  if (role == Qt::BackgroundRole && index.column() == 0) return view_->palette().button();
  return {};
}

QVariant CellGrid::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
  return text(0, section);
}

}  // namespace ui

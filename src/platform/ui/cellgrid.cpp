#include "platform/ui/cellgrid.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/datagrid.h"

namespace ui {

// Row 0 is the table view's horizontal header, so that it stays in view; column 0 is the first
// column of cells, painted in the button face like the header, and shown again by a view of its
// own that stands over the grid's left edge.
CellGrid::CellGrid(QTableView* view) : QAbstractTableModel(view), view_(view) {}

void CellGrid::buildFixedColumn() {
  fixed_ = new QTableView(view_);
  fixed_->setModel(this);
  fixed_->setSelectionModel(view_->selectionModel());
  fixed_->setFocusPolicy(Qt::NoFocus);
  fixed_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fixed_->setSelectionBehavior(view_->selectionBehavior());
  fixed_->setSelectionMode(view_->selectionMode());
  fixed_->setFrameShape(QFrame::NoFrame);
  fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_->verticalHeader()->hide();
  fixed_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
  fixed_->horizontalHeader()->setSectionsClickable(false);
  fixed_->horizontalHeader()->setMinimumSectionSize(1);
  view_->viewport()->stackUnder(fixed_);
  // The two views scroll down together; only the grid scrolls sideways.
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, fixed_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(fixed_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int section) {
            if (section == 0) placeFixedColumn();
          });
  connect(this, &QAbstractItemModel::modelReset, this, &CellGrid::placeFixedColumn);
  view_->installEventFilter(this);
  viewport_ = view_->viewport();
  viewport_->installEventFilter(this);  // a scroll bar shown or hidden resizes it
  fixed_->show();
}

void CellGrid::placeFixedColumn() {
  if (!fixed_) return;
  for (int c = 1; c < cols_; ++c) fixed_->setColumnHidden(c, true);
  fixed_->setColumnHidden(0, false);
  const int width = view_->columnWidth(0);
  fixed_->setColumnWidth(0, width);
  const int frame = view_->frameWidth();
  fixed_->setGeometry(frame, frame, width,
                      view_->viewport()->height() + view_->horizontalHeader()->height());
  fixed_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
}

bool CellGrid::eventFilter(QObject* watched, QEvent* event) {
  // The event's type first, and the view not asked: a view being destroyed still sends its
  // children's hide events through here, when it is no longer a table view.
  if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
      (watched == view_ || watched == viewport_)) {
    placeFixedColumn();
  }
  return QAbstractTableModel::eventFilter(watched, event);
}

CellGrid* CellGrid::attach(QTableView* view) {
  auto* grid = new CellGrid(view);
  QAbstractItemModel* previous = view->model();
  view->setModel(grid);
  if (previous && previous->parent() == view) previous->deleteLater();
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  view->horizontalHeader()->setSectionsClickable(false);
  view->horizontalHeader()->setMinimumSectionSize(1);
  grid->buildFixedColumn();
  grid->applyWidths();
  grid->placeFixedColumn();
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

int CellGrid::widthToShow(const QString& text) const {
  // A cell keeps a margin on each side of its text, and the grid line takes a pixel.
  const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
  return (view_->fontMetrics().horizontalAdvance(text) + 2 * margin + 1) * 15;
}

void CellGrid::applyWidths() {
  QHeaderView* header = view_->horizontalHeader();
  for (int c = 0; c < cols_; ++c) {
    header->resizeSection(c, widths_.contains(c) ? px(widths_.value(c)) : header->defaultSectionSize());
  }
}

void CellGrid::setCol(int col) {
  col_ = std::clamp(col, 0, cols_ - 1);
  if (rows_ <= 1) return;
  // The view scrolls to a new current cell unless told not to.
  const bool autoScroll = view_->hasAutoScroll();
  view_->setAutoScroll(false);
  view_->setCurrentIndex(index(0, col_));
  view_->setAutoScroll(autoScroll);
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
    showReadErrorLater(const_cast<CellGrid*>(this), e);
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

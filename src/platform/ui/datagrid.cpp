/*
 * Two read-only table models put a data source's rows into a QTableView, and the bind functions
 * choose between reusing the grid's model and installing a new one. DataSourceModel keeps a
 * growing vector of rows that the view extends through canFetchMore and fetchMore. ResultGridModel
 * fixes its row count at reset() and loads rows through a cache when data() asks for them. Both
 * turn a grid column into a field through a position list built in the constructor, and after a
 * failed fetch both stop reading until reset(). Failures met while the view is calling in are
 * reported through the event loop, the others at once.
 */
#include "platform/ui/datagrid.h"

#include <QHeaderView>
#include <QMetaObject>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include "platform/db/database.h"
#include "platform/program_error.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"

namespace ui {
namespace {
// Counted in member places, not rows received: reset() and fetchMore() must request the same size
// by which next_ advances.
constexpr int kPage = 200;

// A position of -1 (no such column) or one past the end of a short or blank row gives an empty
// cell instead of an out-of-range read.
QVariant cell(const db::DataSource::Row& row, const std::vector<int>& positions, int column) {
  const int pos = positions[size_t(column)];
  if (pos < 0 || pos >= row.fields.size()) return {};
  return row.fields[pos];
}

// Puts the model into the grid, dropping the grid's previous model.
void install(QTableView* grid, QAbstractItemModel* model) {
  QAbstractItemModel* previous = grid->model();
  grid->setModel(model);
  // setModel does not delete the model it replaces. One parented to the grid, as the bind
  // functions create them, is deleted here, which also ends its click connection; a model owned
  // elsewhere is left alone.
  if (previous && previous->parent() == grid) previous->deleteLater();
}

// With source columns a, b, c, asking for c, x gives 2, -1: an unknown name keeps its slot, so
// positions stay aligned with the grid's columns.
std::vector<int> positionsOf(const db::DataSource& source, const QStringList& columns) {
  std::vector<int> positions;
  const QStringList all = source.columns();
  for (const QString& c : columns) positions.push_back(int(all.indexOf(c)));
  return positions;
}

QString readErrorText(const std::exception& error) {
  const auto* dbError = dynamic_cast<const db::DbError*>(&error);
  if (dbError && dbError->isDamage()) {
    return QStringLiteral("数据库已损坏，有些记录读不出来，列表不完整。\n") + damageAdvice();
  }
  return QStringLiteral("读取数据失败，列表不完整：\n%1").arg(QString::fromUtf8(error.what()));
}

}  // namespace

void showReadError(const std::exception& error) {
  if (reportIfProgramError(error)) return;
  inform(readErrorText(error), QStringLiteral("提示"), Icon::Critical);
}

void showReadErrorLater(QObject* context, const std::exception& error) {
  // The exception is gone by the time the queued call runs, so its kind and text are taken now and
  // captured by value.
  const bool programs = dynamic_cast<const platform::ProgramError*>(&error) != nullptr;
  QMetaObject::invokeMethod(
      context,
      [programs, text = programs ? QString::fromUtf8(error.what()) : readErrorText(error)] {
        if (programs) {
          reportUncaughtError(text);
        } else {
          inform(text, QStringLiteral("提示"), Icon::Critical);
        }
      },
      Qt::QueuedConnection);
}

DataSourceModel::DataSourceModel(db::DataSource* source, QStringList columns, QStringList captions,
                                 QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)), captions_(std::move(captions)) {
  // Order matters: captions fall back to the resolved columns, and positions_ must exist before
  // reset() lets a view ask for cells.
  if (columns_.isEmpty()) columns_ = source_->columns();
  if (captions_.isEmpty()) captions_ = columns_;
  positions_ = positionsOf(*source_, columns_);
  reset();
}

void DataSourceModel::reset() {
  beginResetModel();
  rows_.clear();
  // Set before the read, so that if it throws the model stays empty and offers nothing more to
  // fetch.
  atEnd_ = true;
  next_ = 0;
  try {
    db::DataSource::Page page = source_->page(0, kPage);
    rows_ = std::move(page.rows);
    atEnd_ = page.last;
    next_ = kPage;
  } catch (const std::exception& e) {
    // The reset is closed before the message appears, because a message box runs an event loop in
    // which the view may query the model.
    endResetModel();
    showReadError(e);
    return;
  }
  endResetModel();
}

void DataSourceModel::reread() {
  if (rows_.empty()) return reset();
  std::vector<db::DataSource::Row> fresh;
  try {
    // next_ counts places and rows_ counts rows: 400 places with 3 members already gone hold 397
    // rows, and the fresh read must also give 397 to be swapped in without a reset. If the read
    // throws, the old rows stay.
    fresh = source_->rows(0, next_);
  } catch (const std::exception& e) {
    showReadError(e);
    return;
  }
  if (fresh.size() != rows_.size()) return reset();
  rows_ = std::move(fresh);
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int DataSourceModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int DataSourceModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DataSourceModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  return cell(rows_[size_t(index.row())], positions_, index.column());
}

QVariant DataSourceModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (o == Qt::Horizontal) return section < captions_.size() ? captions_[section] : QVariant();
  return {};
}

bool DataSourceModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

void DataSourceModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || atEnd_) return;
  std::vector<db::DataSource::Row> more;
  try {
    // Pages go by the members' places: a member removed elsewhere leaves the page short without
    // moving the next one, and the end is the data source's word, not a short page's.
    db::DataSource::Page page = source_->page(next_, kPage);
    more = std::move(page.rows);
    atEnd_ = page.last;
    next_ += kPage;
  } catch (const std::exception& e) {
    // Without this the view would ask again and each attempt would raise another message.
    atEnd_ = true;
    showReadErrorLater(this, e);
    return;
  }
  // A page can be empty without being the last; next_ has already moved past it, and
  // beginInsertRows must not get a range that ends before it starts.
  if (more.empty()) return;
  // The range is inclusive: 200 rows held and 150 more announce 200 to 349.
  beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size()) - 1);
  for (auto& r : more) rows_.push_back(std::move(r));
  endInsertRows();
}

qint64 DataSourceModel::rowidAt(int row) const {
  return row >= 0 && row < int(rows_.size()) ? rows_[size_t(row)].rowid : 0;
}

DataSourceModel* bindGrid(QTableView* grid, db::DataSource* source, QStringList columns, QStringList captions,
                          std::function<void()> onRowClicked) {
  // On reuse the captions and onRowClicked passed in are ignored; those of the first binding stay
  // in force.
  if (auto* old = qobject_cast<DataSourceModel*>(grid->model()); old && old->source() == source &&
                                                                 (columns.isEmpty() || old->columns() == columns)) {
    old->reset();
    return old;
  }
  auto* model = new DataSourceModel(source, std::move(columns), std::move(captions), grid);
  install(grid, model);
  QObject::connect(grid, &QTableView::clicked, model, [model, onRowClicked](const QModelIndex& index) {
    const qint64 rowid = model->rowidAt(index.row());
    bool current = false;
    try {
      // Rowid 0 means no such row. If the move fails or throws, current stays false and the
      // handler does not run against a different record.
      current = rowid && model->source()->moveToRowid(rowid);
    } catch (const std::exception& e) {
      showReadError(e);
    }
    if (current && onRowClicked) onRowClicked();
  });
  return model;
}

// A grid without a model, or with one of another type, is left untouched.
void rereadGrid(QTableView* grid) {
  if (auto* list = qobject_cast<DataSourceModel*>(grid->model())) list->reread();
  if (auto* result = qobject_cast<ResultGridModel*>(grid->model())) result->reread();
}

void setColumnWidths(QTableView* grid, const std::vector<int>& twips) {
  for (int i = 0; i < int(twips.size()); ++i) grid->setColumnWidth(i, px(twips[i]));
}

void fitColumnWidths(QTableView* grid, const std::vector<int>& twips) {
  const QHeaderView* numbers = grid->verticalHeader();
  // Room is reserved for the vertical scroll bar even while it is not showing.
  const int room = grid->width() - 2 * grid->frameWidth() -
                   (numbers->isHidden() ? 0 : numbers->sizeHint().width()) -
                   grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                              grid->verticalScrollBar());
  int wanted = 0;
  for (int width : twips) wanted += px(width);
  for (int i = 0; i < int(twips.size()); ++i) {
    const int width = px(twips[size_t(i)]);
    // Widths of 3000 and 1500 twips are 200 and 100 pixels; with room for 240 they become 160 and
    // 80. Division rounds down, so the sum cannot exceed the room. With no positive room the full
    // widths are used.
    grid->setColumnWidth(i, wanted > room && room > 0 ? width * room / wanted : width);
  }
}

// --- result grids -------------------------------------------------------------------------------

ResultGridModel::ResultGridModel(db::DataSource* source, QStringList columns, QStringList captions,
                                 QObject* parent)
    : QAbstractTableModel(parent),
      source_(source),
      columns_(std::move(columns)),
      captions_(std::move(captions)) {
  if (columns_.isEmpty()) columns_ = source_->columns();
  if (captions_.isEmpty()) captions_ = columns_;
  // Only the columns shown are read: each column's place among them, -1 for one the table lacks.
  for (int position : positionsOf(*source_, columns_)) {
    // With table columns a, b, c and grid columns c, x, a, read_ becomes 2, 0 and places_ becomes
    // 0, -1, 1.
    places_.push_back(position < 0 ? -1 : int(read_.size()));
    if (position >= 0) read_.push_back(position);
  }
  reset();
}

void ResultGridModel::reset() {
  beginResetModel();
  cache_.clear();
  failed_ = false;
  count_ = 0;
  try {
    count_ = source_->recordCount();
  } catch (const std::exception& e) {
    failed_ = true;
    endResetModel();
    showReadError(e);
    return;
  }
  endResetModel();
}

void ResultGridModel::reread() {
  // Only reset() clears failed_, so clearing the cache alone would leave the cells blank.
  if (failed_) return reset();
  cache_.clear();
  if (count_ > 0) emit dataChanged(index(0, 0), index(count_ - 1, columnCount() - 1));
}

// Returns null after a failure, which data() shows as a blank cell; the early check keeps every
// further cell from retrying the read.
const db::DataSource::Row* ResultGridModel::row(int index) const {
  if (failed_) return nullptr;
  try {
    return cache_.row(index, [this](int first, int count) {
      std::vector<db::DataSource::Row> rows = source_->rows(first, count, read_);
      // Rows removed meanwhile elsewhere leave the block short: its last places show empty
      // until the next query.
      rows.resize(size_t(std::max(0, std::min(count, count_ - first))));
      return rows;
    });
  } catch (const std::exception& e) {
    failed(e);
    return nullptr;
  }
}

// Reached from the const data(), hence the mutable flag and the const_cast; the message is queued
// because the view may be painting.
void ResultGridModel::failed(const std::exception& error) const {
  failed_ = true;
  showReadErrorLater(const_cast<ResultGridModel*>(this), error);
}

int ResultGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int ResultGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ResultGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const db::DataSource::Row* r = row(index.row());
  return r ? cell(*r, places_, index.column()) : QVariant();
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
  return section < captions_.size() ? captions_[section] : QVariant();
}

QAbstractTableModel* bindResultGrid(QTableView* grid, db::DataSource* source, QStringList columns,
                                    QStringList captions) {
  // The column mapping is fixed at construction, so a different source or column list needs a new
  // model.
  if (auto* old = qobject_cast<ResultGridModel*>(grid->model());
      old && old->source() == source && (columns.isEmpty() || old->columns() == columns)) {
    old->reset();
    return old;
  }
  auto* model = new ResultGridModel(source, std::move(columns), std::move(captions), grid);
  install(grid, model);
  return model;
}

}  // namespace ui

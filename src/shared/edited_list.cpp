/*
 * Keeps a table's list, its grid and a form's boxes in step by rowid, since a row's position can
 * change when the list is reopened. open() comes first; after that currentIsShown() records the
 * row in the boxes, and later steps steer by that rowid or by the remembered one. toShown() passes
 * database errors on to its caller, while the other steps report or absorb them.
 */
#include "shared/edited_list.h"

#include <QTableView>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "data/files.h"

namespace shared {

EditedList::EditedList(ui::Form& form, QString title,
                       std::function<void(db::DataSource&)> listAll)
    : form_(form), title_(std::move(title)), listAll_(std::move(listAll)) {}

// Defined here, where db::DataSource is a complete type, because unique_ptr needs that to delete
// it.
EditedList::~EditedList() = default;

void EditedList::report(const std::exception& error) const {
  ui::reportDatabaseFailureUnchanged(title_, error);
}

bool EditedList::open(const QString& grid, const QStringList& columns,
                      const QStringList& captions, const std::vector<int>& widths,
                      std::function<void()> onRowClicked) {
  try {
    source_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kMainDb));
    listAll_(*source_);
  } catch (const db::DbError& e) {
    // Without a source, reopenAll() and deleteShown() return at once.
    source_.reset();
    report(e);
    return false;
  }
  grid_ = grid;
  auto* view = form_.ctl<QTableView>(grid);
  model_ = ui::bindGrid(view, source_.get(), columns, captions, std::move(onRowClicked));
  ui::setColumnWidths(view, widths);
  remembered_ = source_->rowid();
  return true;
}

bool EditedList::reopenAll() {
  if (!source_) return false;
  try {
    listAll_(*source_);
  } catch (const db::DbError& e) {
    report(e);
    return false;
  }
  changed();
  return true;
}

void EditedList::changed() {
  try {
    if (model_) model_->reset();
  } catch (const db::DbError&) {
    // The list cannot be read: the step that failed says so; the grid keeps what it showed.
  }
}

void EditedList::currentIsShown() {
  shown_ = source_ ? source_->rowid() : 0;
  auto* view = form_.ctl<QTableView>(grid_);
  if (!view || !model_ || !source_) return;
  int row = -1;
  try {
    row = source_->position();
  } catch (const db::DbError&) {
    // The list cannot be read: nothing is selected.
  }
  // With 5 rows, positions 0 to 4 select a row; -1, which also stands for a failed read, clears
  // the selection.
  if (row >= 0 && row < model_->rowCount()) {
    view->selectRow(row);
  } else {
    view->clearSelection();
  }
}

bool EditedList::toShown() { return source_ && shown_ && source_->moveToRowid(shown_); }

void EditedList::rememberShown() {
  try {
    if (toShown()) remembered_ = shown_;
  } catch (const db::DbError&) {
    // The list cannot be read: the remembered row stays; Save or Cancel will say so.
  }
}

void EditedList::goToRemembered() {
  try {
    if (source_ && remembered_) source_->moveToRowid(remembered_);
  } catch (const db::DbError&) {
    // The list cannot be read: it stays where it is.
  }
}

void EditedList::deleteShown(const std::function<bool()>& confirm) {
  if (!source_) return;
  try {
    if (source_->recordCount() < 2) {
      ui::prompts().message(QStringLiteral("客户数据库不可为空"), QStringLiteral("警告"),
                            ui::Icon::None);
      return;
    }
    if (!toShown()) return;
    const qint64 doomed = source_->rowid();
    // Set before asking, so a refusal or a later failure leads back to this row.
    remembered_ = doomed;
    if (!confirm()) {
      goToRemembered();
      return;
    }
    // The successor is noted before the delete, while it can still be reached from the doomed row:
    // of rowids 4, 7, 9 in that order, deleting 7 remembers 9 and deleting 9 wraps to 4. The check
    // for two rows above ensures there is another row to go to.
    source_->moveNext();
    if (source_->eof()) source_->moveFirst();
    remembered_ = source_->rowid();
    source_->moveToRowid(doomed);
    try {
      source_->deleteCurrent();
    } catch (const db::DbError&) {
      remembered_ = doomed;  // nothing was deleted: stay on the row
      throw;
    }
  } catch (const db::DbError& e) {
    report(e);
  }
  changed();
  goToRemembered();
}

}  // namespace shared

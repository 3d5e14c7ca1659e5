/*
 * Runs a picker from its configuration: the constructor builds the window, load opens the list and
 * binds the grid, and the record boxes carry the current row on to the calling form.
 * ShowCurrentRecord fills those boxes and notes their texts and the row, which rereadShownRows
 * compares at a later showing. Confirming reads the key back from its label, finds the action and
 * hands over what the boxes show, not the fields of the row. After a failed load list_ is null,
 * and searching, refreshing and handing over do nothing.
 */
#include "pickers/picker.h"

#include <QApplication>
#include <QShowEvent>
#include <QTableView>

#include "platform/db/datasource.h"
#include "platform/db/like.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "shared/current_records.h"
#include "shared/list_search.h"

namespace pickers {

// The parameter is moved from, so the body reads config_ only. The controls are built before
// onClick is given their names. A picker without a search gets no handlers for search buttons.
Picker::Picker(PickerConfig config) : config_(std::move(config)) {
  setObjectName(config_.formName);
  setWindowTitle(config_.caption);
  build(config_.controls);
  setClientSize(config_.clientWidth, config_.clientHeight);
  const PickerHandles& h = config_.handles;
  if (config_.search) {
    onClick(config_.search->button, [this] { search(); });
    onClick(config_.search->refreshButton, [this] { refresh(); });
  }
  onClick(h.confirmButton, [this] { confirm(); });
}

Picker::~Picker() = default;

void Picker::load() {
  try {
    list_ = std::make_unique<db::DataSource>(config_.dbFile);
    list_->open(config_.fullList);
  } catch (const db::DbError& e) {
    // Dropping the source makes hasList() false, the state the other methods test for; model_
    // stays null as well.
    list_.reset();
    listUnavailable(e);
    return;
  }
  model_ = ui::bindGrid(ctl<QTableView>(config_.handles.grid), list_.get(), config_.gridColumns,
                        config_.gridCaptions, [this] { ShowCurrentRecord(); });
  if (!config_.gridWidths.empty()) {
    ui::fitColumnWidths(ctl<QTableView>(config_.handles.grid), config_.gridWidths);
  }
  ShowCurrentRecord();
}

void Picker::listUnavailable(const db::DbError& e) {
  ui::inform(QStringLiteral("数据库文件打不开，无法列出可选的项目。\n") + QString::fromUtf8(e.what()),
             QStringLiteral("信息提示"), ui::Icon::Warning);
}

void Picker::setKey(const QString& key) { setText(config_.handles.keyLabel, key); }
QString Picker::key() const { return text(config_.handles.keyLabel); }

void Picker::ShowCurrentRecord() {
  if (!list_) return;
  shared::ShowCurrentRecord(*this, *list_, config_.record);
  // The note is the text read back from the box, not the field, so that the later comparison is
  // between two box texts.
  for (const auto& [column, box] : config_.record) shownRecord_.insert(box, text(box));
  shownRowid_ = list_->rowid();
}

void Picker::showEvent(QShowEvent* e) {
  ui::Form::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored, and cause no reading.
  if (!e->spontaneous() && config_.rereadAtShow) rereadShownRows();
}

void Picker::rereadShownRows() {
  if (!list_) return;
  try {
    if (model_) model_->reread();
    // The boxes follow the current record when they show it (not after a search answered Yes).
    const qint64 current = list_->rowid();
    // The boxes stay as they are when there is no current row, when they were filled from a
    // different row, or when the row cannot be reached again.
    if (!current || current != shownRowid_ || !list_->moveToRowid(current)) return;
    for (const auto& [column, box] : config_.record) {
      if (text(box) != shownRecord_.value(box)) continue;  // typed by the user: kept
      setText(box, list_->field(column));
      // Without the new note, the refreshed text would look typed at the next showing and never be
      // updated again. With 10 noted and 8 now in the table, the box and the note both become 8; a
      // typed 12 differs from the note and stays.
      shownRecord_.insert(box, text(box));
    }
  } catch (const db::DbError& e) {
    ui::inform(QStringLiteral("数据库读取失败，列表可能不是最新的。\n") + QString::fromUtf8(e.what()),
               QStringLiteral("信息提示"), ui::Icon::Warning);
  }
}

// The caller must have made sure that there is a list: list_ is used here without a test.
void Picker::listAll() {
  list_->open(config_.fullList);
  if (model_) model_->reset();
}

void Picker::search() {
  if (!list_ || !config_.search) return;
  shared::runListSearch(
      *this, {.box = config_.search->box,
              .emptyMessage = config_.search->emptyMessage,
              .search =
                  [this](const QString& text) {
                    // The condition is put on the full list, not on the rows now shown, so a
                    // second search is not narrowed by the first.
                    list_->open(db::RecordSource(config_.fullList)
                                    .where(db::contains(config_.search->column, text)));
                    if (model_) model_->reset();
                    return !list_->isEmpty();
                  },
              .listAll = [this] { listAll(); },
              .showCurrent = [this] { ShowCurrentRecord(); },
              .focusAfterNo = config_.search->box,
              .notFoundQuestion = shared::kNoCustomerQuestion,
              .focusAfterMatch = QString(),
              .afterYes = {}});
}

void Picker::refresh() {
  if (!list_ || !config_.search) return;
  setText(config_.search->box, QString());
  focus(config_.search->box);
  listAll();
  ShowCurrentRecord();
}

ui::Form* Picker::findForm(const QString& formName) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* form = qobject_cast<ui::Form*>(w);
    // A form already marked as unloaded is passed over even while its widget still exists.
    if (form && !form->isUnloaded() && form->objectName() == formName) return form;
  }
  return nullptr;
}

void Picker::confirm() {
  const QString current = key();
  const KeyAction* action = nullptr;
  for (const KeyAction& a : config_.keys) {
    // The loop goes on after a match, so of two rows with the same key the later one counts.
    if (a.key == current) action = &a;
  }
  if (action) handOver(*action);
}

void Picker::handOver(const KeyAction& action) {
  // An empty list has no record to hand over.
  if (!list_ || list_->isEmpty()) return;
  // The form is looked up before anything is written; if it is not loaded, the picker stays open
  // with its record.
  ui::Form* caller = findForm(action.form);
  if (!caller) return;
  for (const KeyTarget& target : action.targets) {
    QString value;
    // With the boxes Text2 and Text7 holding "Box" and "30x40", the target receives "Box30x40".
    for (const QString& box : target.from) value += text(box);
    caller->setText(target.box, value);
  }
  // The picker is shown modally, so it is hidden before the focus goes to the calling form.
  hide();
  if (!action.focus.isEmpty()) caller->focus(action.focus);
}

}  // namespace pickers

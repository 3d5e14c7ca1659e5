/*
 * Runs a reprint window: looks a saved note up by number, fills the view from its rows and prints
 * what the view holds. The constructor checks the kind and wires the buttons; load() opens the
 * tables and sets opened_, without which no note is looked up. find() narrows the grid's source
 * lines_ through listLines() and fills the view from the rows the grid then holds, while a click
 * on a row goes through showNote(number), which reads the note from the table and leaves the grid
 * alone. print() reads the boxes back, not the database.
 */
#include "notes/reprint/reprint_form.h"

#include <QRegularExpression>
#include <QTableView>
#include <optional>

#include "notes/note_store.h"
#include "notes/reprint/reprint_window.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/numtext.h"
#include "platform/print/printer.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "shared/current_records.h"
#include "shared/questions.h"

namespace notes {
namespace {

const QString kInfo = QStringLiteral("信息提示");

// A number as the user types one: an optional sign, digits with an optional decimal part.
bool isNumber(const QString& text) {
  // Takes 12, 12., .5 and -3; refuses an empty text, a lone sign, 1e3, and digits with spaces or
  // commas among them.
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  return number.match(text).hasMatch();
}

}  // namespace

std::vector<LineBoxes> noteViewLines() { return viewLines(standardNoteLines()); }

NoteView viewOf(const ReprintKind& kind) {
  NoteView view;
  view.header = kind.boxes;
  view.shown = {NoteField::Number, NoteField::Customer, NoteField::Date, NoteField::Maker};
  view.lines = kind.lines;
  // A text goes under the name of its own box, the name Hdcd2's extra texts on the page use for
  // it.
  for (const auto& [box, suffix] : kind.settings.noteTexts) view.beside.push_back({box, box});
  return view;
}

HeaderBoxes reprintBoxes() {
  HeaderBoxes b = standardNoteBoxes();
  b.systemNumber.reset();
  return b;
}

// The base class takes its values before `kind` is moved into kind_, and settings_, view_ and
// block_ are built from members declared ahead of them, so the order of these members in the
// header must stay.
ReprintForm::ReprintForm(ReprintKind kind)
    : NoteWindow(kind.formName, kind.caption, kind.controls, kind.clientWidth, kind.clientHeight),
      kind_(std::move(kind)),
      settings_(kind_.settings),
      view_(viewOf(kind_)),
      block_(*this, view_.lines, view_.header.total, view_.header.capitals) {
  // Must come before the optionals below are dereferenced: a kind that leaves a choice unstated is
  // refused here.
  refuse(kindFaults(kind_, *this));
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (*kind_.minMaxButtons) flags |= Qt::WindowMinMaxButtonsHint;
  setWindowFlags(flags);
  if (*kind_.whiteBackground) ui::setWhiteBackground(*this);
  setTabOrder(kind_.tabOrder);

  wireBlock(block_, false, kind_.enterChains);
  addEnterChain({kind_.handles.numberBox, kind_.handles.find});
  onClick(kind_.handles.find, [this] { find(); });
  if (kind_.refresh) onClick(*kind_.refresh, [this] { refresh(); });
  onClick(kind_.handles.print, [this] { print(); });
  onClick(kind_.handles.exit, [this] { exit(); });
}

ReprintForm::~ReprintForm() = default;

// --- loading and activation ----------------------------------------------------------------

void ReprintForm::load() {
  // Read before the database is opened, so activate() has the remark text even when the opening
  // fails.
  settings_ = LoadPrintSettings(kind_.settings);
  try {
    db_ = db::Database::open(kind_.noteRows.file);
    company_ = std::make_unique<db::DataSource>(
        kind_.company.file.compare(kind_.noteRows.file, Qt::CaseInsensitive) == 0
            ? db_
            : db::Database::open(kind_.company.file));
    lines_ = std::make_unique<db::DataSource>(db_);
    company_->open(db::RecordSource{kind_.company.table});
    if (kind_.customers) {
      customers_ = std::make_unique<db::DataSource>(db::Database::open(kind_.customers->file));
      customers_->open(db::RecordSource{kind_.customers->table});
    }
    lines_->open(db::RecordSource{kind_.noteRows.table, {}, {}});
  } catch (const db::DbError& e) {
    failure(QStringLiteral("数据库文件打不开，%1无法使用。").arg(kind_.caption),
            QString::fromUtf8(e.what()));
    return;
  }
  opened_ = true;
  for (const auto& [box, suffix] : kind_.settings.noteTexts) setText(box, settings_.text(suffix));
  LoadCurrentRecords();
  model_ = ui::bindGrid(
      ctl<QTableView>(kind_.handles.grid), lines_.get(),
      {QStringLiteral("shdhm"), QStringLiteral("rq"), QStringLiteral("khmc")},
      {QStringLiteral("送货单号码"), QStringLiteral("送货日期"), QStringLiteral("客户名称")},
      [this] { showNote(num::str(num::val(lines_->field(kind_.numberColumn)))); });
  ui::setColumnWidths(ctl<QTableView>(kind_.handles.grid), kind_.handles.gridWidths);
  if (!kind_.firstFocus.isEmpty()) focus(kind_.firstFocus);
}

void ReprintForm::activate() {
  // Each activation puts the default remark back, over anything typed in the box.
  if (kind_.settings.remarkKey) setText(kind_.boxes.remark, settings_.text(*kind_.settings.remarkKey));
  if (!kind_.firstFocus.isEmpty()) focus(kind_.firstFocus);
}

void ReprintForm::LoadCurrentRecords() {
  if (!opened_) return;
  const HeaderBoxes& b = kind_.boxes;
  std::vector<shared::FieldCopy> copies{{company_.get(), QStringLiteral("gsmc"), b.company},
                                        {lines_.get(), kind_.numberColumn, b.number},
                                        {lines_.get(), QStringLiteral("khmc"), b.customer},
                                        {lines_.get(), QStringLiteral("rq"), b.date}};
  if (*kind_.makerWithHeader) copies.push_back({lines_.get(), QStringLiteral("shr"), b.maker});
  shared::copyCurrentRecords(*this, copies);
}

void ReprintForm::refresh() {
  // The number box is emptied even when the tables are not open, and a failed read of the
  // customers is reported without stopping the copy of the company's name below.
  setText(kind_.handles.numberBox, QString());
  focus(kind_.handles.numberBox);
  if (!opened_) return;
  try {
    if (customers_) customers_->open();
  } catch (const db::DbError& e) {
    failure(QStringLiteral("客户列表读不出来。"), QString::fromUtf8(e.what()));
  }
  // The header stays with the note the view shows: only the company's name is read again.
  shared::copyCurrentRecords(*this, {{company_.get(), QStringLiteral("gsmc"), kind_.boxes.company}});
}

// --- finding a note -------------------------------------------------------------------------

void ReprintForm::listLines(const double* value) {
  db::RecordSource source{kind_.noteRows.table, {}, {}};
  // Numbers are compared as values, so 123 also finds a number stored as 00123.
  if (value) source.where(QStringLiteral("val(%1) = ?").arg(kind_.numberColumn), {*value});
  try {
    lines_->open(source);
  } catch (const db::DbError& e) {
    failure(QStringLiteral("单据列表读不出来。"), QString::fromUtf8(e.what()));
  }
  // Set even when the read failed, so that find() still lists the whole table again.
  narrowed_ = value != nullptr;
  if (model_) model_->reset();
}

bool ReprintForm::showNote(const QString& number) {
  if (!opened_ || !isNumber(number)) return false;
  Note note;
  try {
    note = NoteStore(*db_, kind_.noteRows.table).read(number, kind_.numberColumn);
  } catch (const db::DbError& e) {
    failure(QStringLiteral("单据读不出来。"), QString::fromUtf8(e.what()));
    return false;
  }
  return showNote(note, int(note.lines.size()));
}

bool ReprintForm::showListedNote() {
  // The grid lists the note's lines, and its first page holds them as read: the note is not read
  // again. A note longer than a page is never shown, so its first page serves as well.
  std::vector<QStringList> rows;
  int count = 0;
  Note note;
  try {
    // The count covers all the lines listed, the rows read perhaps only the first page. showNote()
    // compares the count with the view's rows, so a note cut short here is still recognised as too
    // long.
    count = lines_->recordCount();
    for (const db::DataSource::Row& row : model_->rowsRead()) rows.push_back(row.fields);
    note = noteFromRows(lines_->columns(), rows);
  } catch (const db::DbError& e) {
    failure(QStringLiteral("单据读不出来。"), QString::fromUtf8(e.what()));
    return false;
  }
  return showNote(note, count);
}

bool ReprintForm::showNote(const Note& note, int lineCount) {
  // Only a note without lines counts as not found. A note too long for the view returns true
  // below, so find() does not go on to ask whether to search again.
  if (note.lines.empty()) return false;
  const HeaderBoxes& b = view_.header;
  if (lineCount > block_.count()) {
    // Never shown in part, nor mixed with the note shown before: the header goes with the rows,
    // so that a print of the emptied view carries no note's number.
    block_.clear();
    setText(b.capitals, QString());  // an emptied total leaves no "整" beneath it
    for (const QString* box : {&b.maker, &b.number, &b.customer, &b.date}) setText(*box, QString());
    ui::inform(QStringLiteral("这张单共有%1行，单据栏只能显示%2行，没有显示。")
                   .arg(lineCount)
                   .arg(block_.count()),
               kind_.findTitle);
    return true;
  }
  // For a kind with savedAmounts, a single line of quantity 3 and price 2.5 shows 7.5 whatever was
  // saved; with two lines the saved amounts stand.
  const bool saved = *kind_.savedAmounts && note.lines.size() > 1;
  block_.show(note.lines, saved ? NoteLineBlock::Amounts::AsGiven
                                : NoteLineBlock::Amounts::FollowQuantityAndPrice);
  showHeader(*this, view_, note.header);
  return true;
}

void ReprintForm::find() {
  const QString typed = text(kind_.handles.numberBox);
  if (typed.isEmpty()) {
    ui::inform(kind_.emptyNumberMessage, kInfo);
    focus(kind_.handles.numberBox);
    return;
  }
  if (!opened_) {
    failure(QStringLiteral("数据库文件打不开，%1无法查找。").arg(kind_.caption), QString());
    return;
  }
  // A box holding only blanks passes the empty test above and is an empty text from here on, which
  // isNumber() refuses.
  const QString number = typed.trimmed();
  if (*kind_.refuseNonNumbers && !isNumber(number)) {
    ui::inform(kind_.emptyNumberMessage, kInfo);
    focus(kind_.handles.numberBox);
    return;
  }
  if (*kind_.findFocusesNumber) focus(kind_.handles.numberBox);
  if (isNumber(number)) {
    // One read of the note: its lines listed in the grid, and the view filled from them, in one
    // read of the file.
    std::optional<db::Transaction> read;
    // Counting and fetching the lines are separate steps; one transaction is meant to cover both.
    // If it cannot begin, `read` stays empty and the commit below is skipped.
    try {
      read.emplace(*db_, db::Transaction::Read);
    } catch (const db::DbError&) {  // each statement then reads on its own
    }
    const double value = num::val(number);
    listLines(&value);
    const bool shown = model_ && showListedNote();
    try {
      if (read) read->commit();
    } catch (const db::DbError&) {  // a read ends all the same
    }
    if (shown) return;
  }
  const bool again = ui::askYesNo(kind_.notFoundQuestion, kind_.findTitle);
  // No note was shown, so a narrowed list goes back to the whole table, including one left
  // narrowed by an earlier find.
  if (narrowed_) listLines(nullptr);
  if (again) {
    setText(kind_.handles.numberBox, QString());
    focus(kind_.handles.numberBox);
  } else {
    focus(kind_.handles.exit);
  }
}

// --- printing and exit ----------------------------------------------------------------------

Note ReprintForm::viewedNote() const { return readView(*this, view_); }

void ReprintForm::print() {
  if (!questions::ask(questions::Question::ConfirmPrint, kind_.confirmTitle)) {
    if (kind_.declinedPrintFocus) focus(*kind_.declinedPrintFocus);
    return;
  }
  QString error;
  bool mayHavePrinted = false;
  // The view is read only after the question is answered, and goes to print with whatever was
  // typed into it. mayHavePrinted lets the failure message open differently when something may
  // already have been printed.
  if (!printNote(kind_.jobName, kind_.page, viewedNote(), settings_, *kind_.variant, &error, &mayHavePrinted)) {
    failure(print::failedPrintOpening(mayHavePrinted, QStringLiteral("打印没有完成")) + QStringLiteral("。"), error);
  }
}

void ReprintForm::exit() { unload(); }

}  // namespace notes

#include "notes/note_form.h"

#include <QDate>
#include <QLineEdit>
#include <QTableView>
#include <cmath>
#include <tuple>
#include <utility>
#include <stdexcept>

#include "notes/note_numbering.h"
#include "notes/job_follower.h"
#include "notes/note_store.h"
#include "notes/print_journal.h"
#include "notes/paper_notice.h"
#include "notes/print_on_record.h"
#include "data/files.h"
#include "data/tables.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/numtext.h"
#include "platform/print/printer.h"
#include "platform/program_error.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/print_end.h"
#include "platform/ui/prompts.h"
#include "shared/current_records.h"
#include "shared/customer_lookup.h"
#include "shared/questions.h"

namespace notes {
namespace {
const QString kInfo = QStringLiteral("信息提示");
}

NoteBoxes standardNoteBoxes() {
  NoteBoxes b;
  b.customer = QStringLiteral("Text3");
  b.company = QStringLiteral("Text25");
  b.maker = QStringLiteral("Text103");
  b.date = QStringLiteral("Text32");
  b.remark = QStringLiteral("Text36");
  b.number = QStringLiteral("Text49");
  b.systemNumber = QStringLiteral("Text42");
  b.capitals = QStringLiteral("Text98");
  b.total = QStringLiteral("Text99");
  b.lastNumber = QStringLiteral("Text2");
  b.stock = QStringLiteral("Text58");
  b.search = QStringLiteral("Text29");
  b.customerGrid = QStringLiteral("DataGrid1");
  b.findByInitials = QStringLiteral("Command8");
  b.findByName = QStringLiteral("Command5");
  b.refresh = QStringLiteral("Command4");
  b.print = QStringLiteral("Command16");
  b.exit = QStringLiteral("Command7");
  b.editSettings = QStringLiteral("Command10");
  b.saveSettings = QStringLiteral("Command11");
  b.makerOn = QStringLiteral("Option1");
  b.makerOff = QStringLiteral("Option2");
  return b;
}

NoteTables mainFileTables(const QString& noteRows) {
  const QString file = QString::fromLatin1(data::kMainDb);
  return {{file, QStringLiteral("bssz")},
          {file, QStringLiteral("khb")},
          {file, noteRows},
          TableIn{file, QStringLiteral("kcb")}};
}

std::vector<RecordCopy> standardRecordCopies(const NoteKind& kind) {
  const NoteBoxes& b = kind.boxes;
  const std::pair<RecordCopy, MaybeBox> copies[] = {
      {{NoteSource::NoteRows, kind.numberColumn, QString()}, b.lastNumber},
      {{NoteSource::Customers, QStringLiteral("gsmc"), QString()}, b.customer},
      {{NoteSource::Company, QStringLiteral("lxr"), QString()}, b.maker},
      {{NoteSource::Company, QStringLiteral("gsmc"), QString()}, b.company},
      {{NoteSource::Stock, QStringLiteral("sl"), QString()}, kind.tables.stock ? b.stock : std::nullopt}};
  std::vector<RecordCopy> result;
  for (auto [copy, box] : copies) {
    if (!box) continue;
    copy.box = *box;
    result.push_back(copy);
  }
  return result;
}

std::vector<pickers::CallerKey> callerKeys(const NoteKind& kind) {
  if (!kind.pickerTakes) {
    throw platform::ProgramError(
        QStringLiteral("note kind %1 does not say what a pick hands over").arg(kind.formName));
  }
  return lineKeys(kind.formName, kind.pickerKeys, kind.lines, *kind.pickerTakes,
                  kind.boxes.stock.value_or(QString()));
}

PrintTarget printTarget(const NoteKind& kind, const PrintCommand& command) {
  return {kind.noteName, kind.tables.noteRows.file, kind.tables.noteRows.table, kind.numberColumn,
          command.stock ? engineName(*command.stock) : QString()};
}

std::vector<PrintTarget> printTargets(const NoteKind& kind, const std::vector<PrintCommand>& further) {
  std::vector<PrintTarget> targets{printTarget(kind, kind.print)};
  for (const PrintCommand& command : further) targets.push_back(printTarget(kind, command));
  return targets;
}

NoteForm::NoteForm(NoteKind kind)
    : NoteWindow(kind.formName, kind.caption, kind.controls, kind.clientWidth, kind.clientHeight),
      kind_(std::move(kind)),
      settings_(kind_.settings),
      block_(*this, kind_.lines, kind_.boxes.total, kind_.boxes.capitals) {
  refuse(kindFaults(kind_, *this));
  // Every text box takes no more than a note's text takes in the books and in its print record;
  // a text pasted or put into one is cut there.
  for (QLineEdit* box : findChildren<QLineEdit*>()) box->setMaxLength(data::kNoteTextLength);

  const NoteBoxes& b = kind_.boxes;
  wireBlock(block_, *kind_.firstQuantityKeepsFocus);
  addEnterChain({b.search, b.findByInitials});

  for (int k = 1; k <= block_.count() && k <= kind_.pickerKeys.size(); ++k) {
    onClick(block_.boxes(k).picker, [this, k] {
      for (const PickerCheck& check : kind_.pickerChecks) {
        if (check.line == k && !checkBox(check.required)) return;
      }
      if (kind_.openPicker) kind_.openPicker(kind_.pickerKeys[k - 1]);
    });
  }
  onClick(b.findByInitials, [this] {
    if (lookup_) lookup_->FindByInitials();
  });
  onClick(b.findByName, [this] {
    if (lookup_) lookup_->FindByName();
  });
  onClick(b.refresh, [this] {
    if (lookup_) lookup_->refresh();
  });
  onClick(kind_.print.button, [this] { printAndSave(); });
  onClick(b.exit, [this] { Command7_Click(); });
  onClick(b.editSettings, [this] { enableSettings(true); });
  onClick(b.saveSettings, [this] { SavePrintSettings(); });
  if (b.clearPrices) onClick(*b.clearPrices, [this] { block_.clearPrices(); });
  // The maker choice sets the set's flag.
  const Setting* flag = nullptr;
  for (const Setting& setting : kind_.settings.settings) {
    if (setting.kind == Setting::Kind::Flag && setting.box) flag = &setting;
  }
  if (flag) {
    const QString flagBox = *flag->box;
    if (b.makerOn) onClick(*b.makerOn, [this, flagBox] { setText(flagBox, QStringLiteral("1")); });
    if (b.makerOff) onClick(*b.makerOff, [this, flagBox] { setText(flagBox, QStringLiteral("0")); });
  }
}

NoteForm::~NoteForm() = default;

void NoteForm::addPrintCommand(const PrintCommand& command) {
  QStringList faults = commandFaults(kind_, command);
  if (!control(command.button)) faults << QStringLiteral("no print button %1").arg(command.button);
  refuse(faults);
  extraCommands_.push_back(command);
  const size_t index = extraCommands_.size() - 1;
  onClick(command.button, [this, index] { runPrint(extraCommands_[index]); });
}

void NoteForm::setBox(const MaybeBox& box, const QString& text) {
  if (box) setText(*box, text);
}

db::Database& NoteForm::connection(const QString& file) {
  std::shared_ptr<db::Database>& db = connections_[file.toLower()];
  if (!db) db = db::Database::open(file);
  return *db;
}

// --- loading and activation ----------------------------------------------------------------

void NoteForm::load() {
  LoadPrintSettings();
  try {
    openDataSources();
  } catch (const db::DbError& e) {
    failure(QStringLiteral("数据库文件打不开，%1无法使用。").arg(kind_.noteName),
            QString::fromUtf8(e.what()));
    return;
  }
  fillsMaker_ = !kind_.makerChoice || num::val(settings_.raw(*kind_.makerChoice)) == 1;
  if (!fillsMaker_) setText(kind_.boxes.maker, QString());
  LoadCurrentRecords();
  const NoteBoxes& b = kind_.boxes;
  // Past every number whose print is still in doubt: its paper may be out. Where that number is
  // not counted exactly, none is proposed, and the user is told why.
  const QString last = noteRows_->field(kind_.numberColumn);
  const QStringList inDoubt = PrintJournal::numbersInDoubt(printTarget(kind_, kind_.print));
  const QString proposed = numberPast(NextNoteNumber(last), inDoubt);
  const bool counted = !proposed.isEmpty() && countsExactly(proposed);
  setBox(b.systemNumber, counted ? proposed : QString());
  customerModel_ = ui::bindGrid(
      ctl<QTableView>(b.customerGrid), customers_.get(),
      {QStringLiteral("gsmc"), QStringLiteral("dzh"), QStringLiteral("lxr")},
      {QStringLiteral("客户名称"), QStringLiteral("公司地址"), QStringLiteral("联系人")},
      [this] { LoadCurrentRecords(); });
  ui::setColumnWidths(ctl<QTableView>(b.customerGrid), {2205, 1515, 1005});
  lookup_->setModel(customerModel_);
  if (b.systemNumber && b.number != *b.systemNumber) setText(b.number, text(*b.systemNumber));
  startNote();
  if (!counted) {
    QString beyond = last;
    for (const QString& number : inDoubt) {
      if (!countsExactly(number) || num::val(number) > num::val(beyond)) beyond = number;
    }
    ui::inform(noNextNumberText(beyond), kInfo);
  }
}

QString NoteForm::noNextNumberText(const QString& last) const {
  const QString why = QStringLiteral("上一张%1的单号%2已到15位或超出了15位，程序只能准确计数15位以内的单号，给不出下一个单号。")
                          .arg(kind_.noteName, last);
  const NoteBoxes& b = kind_.boxes;
  return b.systemNumber && *b.systemNumber != b.number
             ? why + QStringLiteral("%1无法打印。").arg(kind_.noteName)
             : why + QStringLiteral("请在单号框里输入15位以内的单号。");
}

void NoteForm::openDataSources() {
  const NoteTables& t = kind_.tables;
  auto sourceOn = [this](const TableIn& table) {
    connection(table.file);
    return std::make_unique<db::DataSource>(connections_[table.file.toLower()]);
  };
  company_ = sourceOn(t.company);
  customers_ = sourceOn(t.customers);
  noteRows_ = sourceOn(t.noteRows);
  if (t.stock) stock_ = sourceOn(*t.stock);
  company_->open(db::RecordSource{t.company.table});
  customers_->open(db::RecordSource{t.customers.table});
  openLists();
  lookup_ = std::make_unique<shared::CustomerLookup>(
      *this, shared::CustomerLookupBoxes{kind_.boxes.search, kind_.boxes.exit}, *customers_,
      [this] { LoadCurrentRecords(); });
  opened_ = true;
}

void NoteForm::activate() { enableSettings(false); }

void NoteForm::startNote() {
  setText(kind_.boxes.date, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  if (kind_.settings.remarkKey) setText(kind_.boxes.remark, settings_.text(*kind_.settings.remarkKey));
}

const db::DataSource* NoteForm::source(NoteSource s) const {
  switch (s) {
    case NoteSource::Company: return company_.get();
    case NoteSource::Customers: return customers_.get();
    case NoteSource::NoteRows: return noteRows_.get();
    case NoteSource::Stock: return stock_.get();
  }
  return nullptr;
}

void NoteForm::LoadCurrentRecords() {
  if (!opened_) return;
  reopenStaleLists();
  std::vector<shared::FieldCopy> copies;
  for (const RecordCopy& c : kind_.currentRecords) {
    if (!fillsMaker_ && c.box == kind_.boxes.maker) continue;
    copies.push_back({source(c.source), c.column, c.box});
  }
  shared::copyCurrentRecords(*this, copies);
}

// --- print settings -------------------------------------------------------------------------

void NoteForm::LoadPrintSettings() {
  const SettingsSet& set = kind_.settings;
  settings_ = notes::LoadPrintSettings(set);
  for (const auto& [box, suffix] : set.noteTexts) setText(box, settings_.text(suffix));
  showSettings();
}

void NoteForm::showSettings() {
  const SettingsSet& set = kind_.settings;
  for (const Setting& setting : set.settings) {
    if (!setting.box) continue;
    const QString suffix = setting.key.mid(set.prefix.size());
    switch (setting.kind) {
      case Setting::Kind::Offset: setText(*setting.box, settings_.millimetres(suffix)); break;
      case Setting::Kind::Text:
        setText(*setting.box, setting.asStored ? settings_.raw(suffix) : settings_.text(suffix));
        break;
      case Setting::Kind::Size: setText(*setting.box, settings_.text(suffix)); break;
      case Setting::Kind::Flag: setText(*setting.box, settings_.raw(suffix)); break;
    }
  }
}

void NoteForm::SavePrintSettings() {
  const SettingsSet& set = kind_.settings;
  // The new set is taken only once the file holds all of it: a failed write changes neither the
  // file nor what the print uses, and the fields stay open with what was typed.
  PrintSettings next = settings_;
  for (const Setting& setting : set.settings) {
    if (!setting.written || !setting.box) continue;
    const QString suffix = setting.key.mid(set.prefix.size());
    next.setRaw(suffix, setting.kind == Setting::Kind::Offset
                            ? PrintSettings::twipsFromMillimetres(text(*setting.box))
                            : text(*setting.box));
  }
  QString why;
  bool heldUnconfirmed = false;
  if (!notes::SavePrintSettings(next, &why, &heldUnconfirmed) && !heldUnconfirmed) {
    failure(QStringLiteral("打印设置没有保存。"), why);
    return;
  }
  // The file holds the new set even where the disk did not confirm it: the print uses what the
  // file holds, and the message says what is so.
  if (heldUnconfirmed) failure(QStringLiteral("打印") + why + QStringLiteral("。"), QString());
  settings_ = next;
  // The tab shows what was stored, as the next load would: "abc" typed for an offset shows the
  // 0 that was saved.
  showSettings();
  enableSettings(false);
  if (!*set.saveFillsNote) return;
  if (set.remarkKey) {
    if (const Setting* remark = set.find(*set.remarkKey); remark && remark->box) {
      setText(kind_.boxes.remark, text(*remark->box));
    }
  }
  for (const auto& [box, suffix] : set.noteTexts) setText(box, settings_.text(suffix));
}

void NoteForm::enableSettings(bool on) {
  for (const QString& field : kind_.settings.editableBoxes()) setEnabled(field, on);
}

// --- the print command ----------------------------------------------------------------------

bool NoteForm::checkOpened() {
  if (opened_) return true;
  failure(QStringLiteral("数据库文件打不开，%1无法打印。").arg(kind_.noteName), QString());
  return false;
}

bool NoteForm::checkBox(const RequiredBox& required) {
  if (!text(required.box).isEmpty()) return true;
  ui::inform(required.message, kInfo);
  focus(required.focus);
  return false;
}

bool NoteForm::checkRequired() {
  for (const RequiredBox& required : kind_.required) {
    if (!checkBox(required)) return false;
  }
  return true;
}

bool NoteForm::checkDate() {
  const QString& date = kind_.boxes.date;
  if (QDate::fromString(text(date), QStringLiteral("yyyy-MM-dd")).isValid()) return true;
  ui::inform(QStringLiteral("请输入正确的日期"), kInfo);
  focus(date);
  return false;
}

bool NoteForm::checkStrayLines(const std::vector<NoteLine>& lines) {
  const StrayLine stray = findStrayLine(lines);
  if (!stray) return true;
  ui::inform(strayLineMessage(stray, decidingCaption(block_.boxes(stray.gap))), kInfo);
  focus(block_.boxes(stray.gap).decidingBox());
  return false;
}

bool NoteForm::checkNoteNumbers() {
  const NoteBoxes& b = kind_.boxes;
  if (b.systemNumber && *b.systemNumber != b.number) {
    if (const QString system = text(*b.systemNumber); system.isEmpty() || !countsExactly(system)) {
      ui::inform(noNextNumberText(b.lastNumber ? text(*b.lastNumber) : system), kInfo);
      return false;
    }
  }
  if (const QString typed = text(b.number); !countsExactly(typed)) {
    ui::inform(tooLargeNumberText(typed), kInfo);
    focus(b.number);
    return false;
  }
  return true;
}

bool NoteForm::checkNumbers(const std::vector<NoteLine>& lines) {
  // Each number and each result (a line's quantity × unit price, the total of the amounts) must
  // be a finite number: a result beyond a double is never shown, printed or saved as another.
  const int taken = takenLineCount(lines);
  double total = 0;
  for (int k = 1; k <= taken; ++k) {
    const LineBoxes& line = block_.boxes(k);
    const NoteLine& typed = lines[size_t(k - 1)];
    const double qty = num::val(typed.qty), price = num::val(typed.price);
    const double amount = num::val(typed.amount);
    total += amount;
    const std::tuple<QString, QString, double> numbers[] = {
        {line.qty, QStringLiteral("数量"), qty},
        {line.price, QStringLiteral("单价"), price},
        {line.amount, QStringLiteral("金额"), amount},
        {line.amount, QStringLiteral("金额"), qty * price}};  // shown empty there
    for (const auto& [box, what, value] : numbers) {
      if (std::isfinite(value)) continue;
      ui::inform(QStringLiteral("第%1行的%2超出了数字的范围，请重新输入。").arg(k).arg(what), kInfo);
      focus(box);
      return false;
    }
  }
  if (!std::isfinite(total)) {
    ui::inform(QStringLiteral("合计金额超出了数字的范围，请重新输入。"), kInfo);
    focus(block_.boxes(1).qty);
    return false;
  }
  return true;
}

NoteHeader readHeader(const ui::Form& form, const HeaderBoxes& b) {
  NoteHeader h;
  if (b.systemNumber) h.systemNumber = form.text(*b.systemNumber);
  h.number = form.text(b.number);
  h.customer = form.text(b.customer);
  h.date = form.text(b.date);
  h.company = form.text(b.company);
  h.maker = form.text(b.maker);
  h.remark = form.text(b.remark);
  h.total = form.text(b.total);
  h.capitals = form.text(b.capitals);
  return h;
}

Note NoteForm::readNote(std::vector<NoteLine> lines, bool withPayment) const {
  Note note;
  note.header = readHeader(*this, kind_.boxes);
  NoteHeader& h = note.header;
  if (withPayment && kind_.paymentBox) h.payment = text(*kind_.paymentBox);
  h.state = kind_.state;
  h.dz = kind_.dz;
  lines.resize(size_t(takenLineCount(lines)));
  note.lines = std::move(lines);
  for (const QString& box : kind_.printedBoxes) note.extras.insert(box, text(box));
  return note;
}

bool NoteForm::planStock(const StockEngine& engine, const Note& note, StockPlan& plan) {
  const NoteBoxes& b = kind_.boxes;
  try {
    db::Database& db = connection(kind_.tables.stock ? kind_.tables.stock->file
                                                     : kind_.tables.noteRows.file);
    plan = engine.plan(db, note, [this, &b, &engine](int) {
      // The answer moves the focus on every kind; stock-in also adds the item on Yes.
      // Guarded where 否 leaves the item out of the stock the note books.
      const bool yes = questions::ask(engine.addsMissingItems() ? questions::Question::AddItemToStock
                                                                : questions::Question::ItemNotInStock,
                                      QStringLiteral("松石账房"));
      focus(yes ? b.print : b.exit);
      return yes;
    });
  } catch (const db::DbError& e) {
    failure(QStringLiteral("库存查不了，%1没有打印。").arg(kind_.noteName),
            QString::fromUtf8(e.what()));
    return false;
  }
  if (const StockStep* refusal = plan.refusal()) {
    if (refusal->kind == StockStep::NoItemNumber) {
      ui::inform(noItemNumberRefusal(refusal->line), kInfo);
      focus(block_.boxes(refusal->line).picker);
      return false;
    }
    if (refusal->kind == StockStep::OutOfRange) {
      ui::inform(outOfRangeRefusal(refusal->line), kInfo);
      focus(block_.boxes(refusal->line).qty);
      return false;
    }
    setBox(b.stock, num::str(refusal->stock));
    ui::inform(stockOutRefusal(refusal->line), kInfo);
    focus(block_.boxes(1).qty);
    return false;
  }
  return true;
}

bool NoteForm::bookAndSave(const StockEngine& engine, const StockPlan& plan, const Note& note,
                           const print::Printer& printed, PrintOnRecord& record) {
  try {
    // The stock table lies in the note rows' file wherever the engine books (checked when the
    // form was built): one transaction holds both.
    bookNote(connection(kind_.tables.noteRows.file), kind_.tables.noteRows.table, engine, plan, note);
  } catch (const std::runtime_error& e) {  // db::DbError, BookingRefused
    reopenLists();
    const QString what = QStringLiteral("%1已打印，但没有保存成功：库存和单据都没有改变，%2")
                             .arg(kind_.noteName, voidPaperText(VoidPaper::CameOut, printedName(note), note));
    const QString said = print::endOfPrintText(printed, QString::fromUtf8(e.what()));
    // The paper is to be thrown away: kept on record until the message has been seen.
    record.ended(what + QLatin1Char('\n') + said);
    failure(what, withTrouble(said, record));
    record.noticeSeen();
    return false;
  }
  // The lists are read again when their current records are next copied, and only those the save
  // wrote: the note rows always, the inventory where the plan booked or added an item.
  staleLists_.noteRows = true;
  for (const StockStep& step : plan.steps) {
    if (step.kind == StockStep::Booked) setBox(kind_.boxes.stock, num::str(step.newStock));
    if (step.kind == StockStep::Booked || step.kind == StockStep::Added) staleLists_.stock = true;
  }
  return true;
}

void NoteForm::openLists() {
  openList(*noteRows_, kind_.tables.noteRows.table, true);
  if (stock_) openList(*stock_, kind_.tables.stock->table, *kind_.stockAtLastRow);
}

void NoteForm::openList(db::DataSource& list, const QString& table, bool atLastRow) {
  list.open(db::RecordSource{table});
  if (atLastRow) list.moveLast();
}

void NoteForm::reopenLists() {
  // Only read again for the next note: a failure here loses nothing.
  try {
    openLists();
  } catch (const db::DbError&) {
  }
  staleLists_ = {};
}

void NoteForm::reopenStaleLists() {
  // As reopenLists(): a failure loses nothing, the copies then read the lists as they were.
  try {
    if (staleLists_.noteRows) openList(*noteRows_, kind_.tables.noteRows.table, true);
    if (staleLists_.stock && stock_) {
      openList(*stock_, kind_.tables.stock->table, *kind_.stockAtLastRow);
    }
  } catch (const db::DbError&) {
  }
  staleLists_ = {};
}

void NoteForm::finishNote() {
  const NoteBoxes& b = kind_.boxes;
  block_.clear();
  setText(b.remark, QString());
  const QString saved = text(b.systemNumber ? *b.systemNumber : b.number);
  const QString system = NextNoteNumber(saved);
  setBox(b.systemNumber, system);
  // The last saved number: the one just saved when the box held no number (no note yet).
  if (b.lastNumber) setText(*b.lastNumber, advanceNoteNumber(text(*b.lastNumber), saved));
  if (b.number != b.systemNumber) setText(b.number, advanceNoteNumber(text(b.number), system));
  startNote();
}

void NoteForm::runPrint(const PrintCommand& command) {
  if (!questions::ask(questions::Question::ConfirmPrint, command.confirmTitle)) {
    focus(kind_.boxes.findByInitials);
    return;
  }
  if (!checkOpened()) return;
  if (*command.checksRequired && !checkRequired()) return;
  if (!checkDate()) return;
  // The lines are read from their boxes once: the checks and the note see the same texts.
  std::vector<NoteLine> lines = block_.lines();
  if (!checkStrayLines(lines) || !checkNumbers(lines) || !checkNoteNumbers()) return;
  const Note typed = readNote(std::move(lines), *command.savesPayment);
  StockPlan planned;
  if (!planStock(*command.stock, typed, planned)) return;
  // The note is on record before the printer gets it, so that a start after a kill books or
  // drops it as its paper says; the record goes with this print unless the note is booked. Its
  // number is checked against the books and the notes in doubt as it is put, under the journal's
  // lock: one taken meanwhile (a start's note booked under it, say) gives way to the next free one.
  const TableIn& rows = kind_.tables.noteRows;
  PrintOnRecord record(printTarget(kind_, command), typed, planned,
                       [this, &rows](const QString& number, const QStringList& inDoubt) {
                         return freeNumber(connection(rows.file), rows.table, kind_.numberColumn, number, inDoubt);
                       });
  if (!record.made()) {
    failure(QStringLiteral("%1没有打印，库存没有改变。").arg(kind_.noteName), record.failure());
    return;
  }
  const Note& note = record.note();
  const StockPlan& plan = record.plan();
  // The number it goes out with is on the form before anything prints.
  if (note.header.systemNumber != typed.header.systemNumber || note.header.number != typed.header.number) {
    showNumbers(note.header);
  }
  const NotePrint printed =
      handNoteOver(kind_.jobName, command.page, note, settings_, *command.variant, record.jobNoter(),
                   record.fileNoter(), record.id());
  // Where the print service could not say whether it has the note, the user says whether it came
  // out: the books then hold every note that came out, and no number is printed twice.
  // A note whose sending broke off is not asked about: it cannot print.
  if (!printed.handedOver && !(printed.mayHavePrinted && cameOut(note, printed.error))) {
    const QString what = QStringLiteral("打印没有完成，%1没有保存，库存没有改变。").arg(kind_.noteName);
    const QString voidIfItComesOut = voidPaperText(VoidPaper::MayStillComeOut, printedName(note), note);
    const QString said = printed.mayHavePrinted        ? voidIfItComesOut
                         : printed.leftWithoutDocument ? printed.error + QLatin1Char('\n') + voidIfItComesOut
                                                       : printed.error;
    // Where a paper may still come out, what to do with it is kept on record until the message
    // has been seen.
    record.ended(printed.mayHavePrinted || printed.leftWithoutDocument ? what + QLatin1Char('\n') + said : QString());
    failure(what, withTrouble(said, record));
    record.noticeSeen();
    return;
  }
  // The printer has the note: it is booked and saved, and the form moves on to the next number,
  // before anything is said, so that the program ending while a message is up (killed, the power
  // cut) leaves the books as the paper.
  if (!bookAndSave(*command.stock, plan, note, *printed.job, record)) return;
  record.booked();
  finishNote();
  // Told once saved: the wait for what became of the job (print::Printer::jobFate) comes after the
  // save, and its message says the note is kept, and how to print it again where nothing came out.
  // A job the printer dropped was told there and is not followed.
  const bool dropped = printed.job->jobDropped();
  if (dropped) record.ended();
  // What could not be written to the record is told even where the print has nothing to tell.
  const QString trouble = record.trouble();
  // A number that gave way at the print is told, as the paper bears another than the form showed.
  QStringList told;
  if (printedName(note) != printedName(typed)) {
    told << QStringLiteral("%1刚被另一张单据用了，这张%2用的是下一个空着的单号 №%3，已按它打印和保存。")
                .arg(printedName(typed), kind_.noteName, printedName(note).section(QStringLiteral("№"), 1));
  }
  if (!trouble.isEmpty()) told << QStringLiteral("%1已保存，但打印记录没有写好：\n%2").arg(kind_.noteName, trouble);
  ui::tellPrintEnded(*printed.job, told.join(QLatin1Char('\n')),
                     QStringLiteral("提示"), trouble.isEmpty() ? ui::Icon::Information : ui::Icon::Warning,
                     dropped ? QStringLiteral("%1已保存，可以用重打再打印。").arg(kind_.noteName)
                             : QStringLiteral("%1已保存。").arg(kind_.noteName));
  if (!dropped) record.follow();
}

void NoteForm::showNumbers(const NoteHeader& header) {
  const NoteBoxes& b = kind_.boxes;
  setBox(b.systemNumber, header.systemNumber);
  if (b.number != b.systemNumber) setText(b.number, header.number);
  for (const QString& box : {b.systemNumber.value_or(b.number), b.number}) {
    if (QWidget* shown = control(box)) shown->repaint();
  }
}

QString NoteForm::withTrouble(const QString& text, const PrintOnRecord& record) {
  const QString trouble = record.trouble();
  return trouble.isEmpty() ? text : text + QLatin1Char('\n') + trouble;
}

QString NoteForm::printedName(const Note& note) const {
  return QStringLiteral("%1 №%2").arg(kind_.noteName, note.header.systemNumber.isEmpty()
                                                          ? note.header.number
                                                          : note.header.systemNumber);
}

bool NoteForm::cameOut(const Note& note, const QString& why) {
  return questions::ask(questions::Question::NoteCameOut, QStringLiteral("打印结果不明"),
                        QStringLiteral("%1。\n%2打印出来了吗？\n"
                                       "打印出来了按“是”，%3保存为已打印；没有打印出来按“否”，%3不保存，留在单上。")
                            .arg(why, printedName(note), kind_.noteName));
}

void NoteForm::printAndSave() { runPrint(kind_.print); }

void NoteForm::Command7_Click() { unload(); }

}  // namespace notes

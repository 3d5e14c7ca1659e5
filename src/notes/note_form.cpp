#include "notes/note_form.h"

#include <QDate>
#include <QTableView>
#include <cmath>
#include <tuple>
#include <utility>
#include <stdexcept>

#include "notes/customer_lookup.h"
#include "notes/note_numbering.h"
#include "notes/note_store.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/numtext.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "shared/current_records.h"

namespace notes {
namespace {
const QString kInfo = QStringLiteral("信息提示");
}

QStringList missingControls(const NoteKind& kind, const ui::Form& built) {
  QStringList named;
  const NoteBoxes& b = kind.boxes;
  named << b.customer << b.company << b.maker << b.date << b.remark << b.number << b.systemNumber
        << b.lastNumber << b.stock << b.capitals << b.total << b.search << b.customerGrid
        << b.findByInitials << b.findByName << b.refresh << b.print << b.exit << b.editSettings
        << b.saveSettings << b.makerOn << b.makerOff << b.clearPrices;
  for (const LineBoxes& line : kind.lines) {
    named << line.picker << line.visible() << line.hidden() << line.decider;
  }
  const SettingsFields& s = kind.settings;
  for (const auto& [box, suffix] : s.texts) named << box;
  for (const auto& [box, suffix] : s.offsets) named << box;
  for (const auto& [box, suffix] : s.noteTexts) named << box;
  named << s.fontSize << s.makerFlag << s.defaultRemark << s.editable;
  for (const RequiredBox& r : kind.required) named << r.box << r.focus;
  for (const PickerCheck& c : kind.pickerChecks) named << c.required.box << c.required.focus;
  for (const RecordCopy& c : kind.currentRecords) named << c.box;
  named << kind.paymentBox << kind.printedBoxes << kind.print.button;
  QStringList missing;
  for (const QString& name : named) {
    if (!name.isEmpty() && !built.control(name) && !missing.contains(name)) missing << name;
  }
  return missing;
}

std::vector<pickers::CallerKey> callerKeys(const NoteKind& kind) {
  return lineKeys(kind.formName, kind.pickerKeys, kind.lines, kind.pickerTakes, kind.boxes.stock);
}

NoteForm::NoteForm(NoteKind kind)
    : kind_(std::move(kind)),
      settings_(kind_.settingsFile, kind_.settingsPrefix, kind_.settingsSuffixes),
      block_(*this, kind_.lines, kind_.boxes.total, kind_.boxes.capitals) {
  setObjectName(kind_.formName);
  setWindowTitle(kind_.caption);
  build(kind_.controls);
  setClientSize(kind_.clientWidth, kind_.clientHeight);
  if (kind_.print.button.isEmpty()) kind_.print.button = kind_.boxes.print;
  if (const QStringList missing = missingControls(kind_, *this); !missing.isEmpty()) {
    throw std::logic_error(QStringLiteral("note form %1 names controls it does not have: %2")
                               .arg(kind_.formName, missing.join(QStringLiteral(", ")))
                               .toStdString());
  }
  if (kind_.currentRecords.empty()) {
    const NoteBoxes& b = kind_.boxes;
    const RecordCopy copies[] = {{NoteSource::NoteRows, kind_.numberColumn, b.lastNumber},
                                 {NoteSource::Customers, QStringLiteral("gsmc"), b.customer},
                                 {NoteSource::Company, QStringLiteral("lxr"), b.maker},
                                 {NoteSource::Company, QStringLiteral("gsmc"), b.company},
                                 {NoteSource::Stock, QStringLiteral("sl"), b.stock}};
    for (const RecordCopy& copy : copies) {
      if (!copy.box.isEmpty()) kind_.currentRecords.push_back(copy);
    }
  }

  const NoteBoxes& b = kind_.boxes;
  block_.wire();
  std::vector<QStringList> chains = block_.enterChains();
  chains.push_back({b.search, b.findByInitials});
  for (const QStringList& chain : chains) addEnterChain(chain);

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
  if (!b.clearPrices.isEmpty()) onClick(b.clearPrices, [this] { block_.clearPrices(); });
  if (!b.makerOn.isEmpty()) {
    onClick(b.makerOn, [this] { setText(kind_.settings.makerFlag, QStringLiteral("1")); });
    onClick(b.makerOff, [this] { setText(kind_.settings.makerFlag, QStringLiteral("0")); });
  }
}

NoteForm::~NoteForm() = default;

void NoteForm::addPrintCommand(const PrintCommand& command) {
  extraCommands_.push_back(command);
  const size_t index = extraCommands_.size() - 1;
  onClick(command.button, [this, index] { runPrint(extraCommands_[index]); });
}

void NoteForm::setBox(const QString& box, const QString& text) {
  if (!box.isEmpty()) setText(box, text);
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
  LoadCurrentRecords();
  const NoteBoxes& b = kind_.boxes;
  setText(b.systemNumber, NextNoteNumber(noteRows_->field(kind_.numberColumn)));
  customerModel_ = ui::bindGrid(
      ctl<QTableView>(b.customerGrid), customers_.get(),
      {QStringLiteral("gsmc"), QStringLiteral("dzh"), QStringLiteral("lxr")},
      {QStringLiteral("客户名称"), QStringLiteral("公司地址"), QStringLiteral("联系人")},
      [this] { LoadCurrentRecords(); });
  ui::setColumnWidths(ctl<QTableView>(b.customerGrid), {2205, 1515, 1005});
  lookup_->setModel(customerModel_);
  if (b.number != b.systemNumber) setText(b.number, text(b.systemNumber));
  startNote();
}

void NoteForm::openDataSources() {
  db_ = db::Database::open(kind_.dbFile);
  company_ = std::make_unique<db::DataSource>(db_);
  customers_ = std::make_unique<db::DataSource>(db_);
  noteRows_ = std::make_unique<db::DataSource>(db_);
  stock_ = std::make_unique<db::DataSource>(db_);
  company_->open(QStringLiteral("select * from bssz "));
  customers_->open(QStringLiteral("select * from khb "));
  openLists();
  lookup_ = std::make_unique<CustomerLookup>(*this, *customers_, [this] { LoadCurrentRecords(); });
  lookup_->searchBox = kind_.boxes.search;
  lookup_->exitButton = kind_.boxes.exit;
  opened_ = true;
}

void NoteForm::activate() { enableSettings(false); }

void NoteForm::startNote() {
  setText(kind_.boxes.date, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  setText(kind_.boxes.remark, settings_.text(kind_.settings.remarkKey));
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
  std::vector<shared::FieldCopy> copies;
  for (const RecordCopy& c : kind_.currentRecords) copies.push_back({source(c.source), c.column, c.box});
  shared::copyCurrentRecords(*this, copies);
}

// --- print settings -------------------------------------------------------------------------

void NoteForm::LoadPrintSettings() {
  const SettingsFields& f = kind_.settings;
  settings_ = notes::LoadPrintSettings(kind_.settingsFile, kind_.settingsPrefix,
                                       kind_.settingsSuffixes);
  for (const auto& [box, suffix] : f.noteTexts) setText(box, settings_.text(suffix));
  setBox(f.defaultRemark, settings_.text(f.remarkKey));
  setBox(f.makerFlag, settings_.raw(f.makerKey));
  setBox(f.fontSize, settings_.text(f.fontSizeKey));
  for (const auto& [box, suffix] : f.offsets) setText(box, settings_.millimetres(suffix));
  for (const auto& [box, suffix] : f.texts) {
    setText(box, f.textsAsStored ? settings_.raw(suffix) : settings_.text(suffix));
  }
}

void NoteForm::SavePrintSettings() {
  const SettingsFields& f = kind_.settings;
  // The new set is taken only once the file holds all of it: a failed write changes neither the
  // file nor what the print uses, and the fields stay open with what was typed.
  PrintSettings next = settings_;
  next.setRaw(f.remarkKey, text(f.defaultRemark));
  for (const auto& [box, suffix] : f.texts) next.setRaw(suffix, text(box));
  for (const auto& [box, suffix] : f.offsets) {
    next.setRaw(suffix, PrintSettings::twipsFromMillimetres(text(box)));
  }
  if (!f.makerFlag.isEmpty()) next.setRaw(f.makerKey, text(f.makerFlag));
  if (!f.fontSize.isEmpty()) next.setRaw(f.fontSizeKey, text(f.fontSize));
  if (!notes::SavePrintSettings(next)) {
    failure(QStringLiteral("打印设置没有保存。"),
            QStringLiteral("写不进设置文件 %1").arg(kind_.settingsFile));
    return;
  }
  settings_ = next;
  setText(kind_.boxes.remark, text(f.defaultRemark));
  for (const auto& [box, suffix] : f.noteTexts) setText(box, settings_.text(suffix));
  enableSettings(false);
}

void NoteForm::enableSettings(bool on) {
  for (const QString& field : kind_.settings.editable) setEnabled(field, on);
}

// --- the print command ----------------------------------------------------------------------

void NoteForm::failure(const QString& what, const QString& detail) {
  ui::inform(detail.isEmpty() ? what : what + QStringLiteral("\n") + detail, kInfo,
             ui::Icon::Warning);
}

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

bool NoteForm::checkStrayLines() {
  const StrayLine stray = findStrayLine(block_.lines());
  if (!stray) return true;
  ui::inform(strayLineMessage(stray), kInfo);
  focus(block_.boxes(stray.gap).decidingBox());
  return false;
}

bool NoteForm::checkNumbers() {
  // Each number and each result (a line's quantity × unit price, the total of the amounts) must
  // be a finite number: a result beyond a double is never shown, printed or saved as another.
  const int taken = int(block_.takenLines().size());
  double total = 0;
  for (int k = 1; k <= taken; ++k) {
    const LineBoxes& line = block_.boxes(k);
    const double qty = num::val(text(line.qty)), price = num::val(text(line.price));
    const double amount = num::val(text(line.amount));
    total += amount;
    const std::tuple<QString, QString, double> numbers[] = {
        {line.qty, QStringLiteral("数量"), qty},
        {line.price, QStringLiteral("单价"), price},
        {line.amount, QStringLiteral("金额"), amount},
        {line.qty, QStringLiteral("金额"), qty * price}};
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

NoteHeader readHeader(const ui::Form& form, const NoteBoxes& b) {
  auto textOf = [&form](const QString& box) { return box.isEmpty() ? QString() : form.text(box); };
  NoteHeader h;
  h.systemNumber = textOf(b.systemNumber);
  h.number = textOf(b.number);
  h.customer = textOf(b.customer);
  h.date = textOf(b.date);
  h.company = textOf(b.company);
  h.maker = textOf(b.maker);
  h.remark = textOf(b.remark);
  h.total = textOf(b.total);
  h.capitals = textOf(b.capitals);
  return h;
}

Note NoteForm::readNote(bool withPayment) const {
  Note note;
  note.header = readHeader(*this, kind_.boxes);
  NoteHeader& h = note.header;
  if (withPayment && !kind_.paymentBox.isEmpty()) h.payment = text(kind_.paymentBox);
  h.state = kind_.state;
  h.dz = kind_.dz;
  note.lines = block_.takenLines();
  for (const QString& box : kind_.printedBoxes) note.extras.insert(box, text(box));
  return note;
}

bool NoteForm::planStock(const StockEngine& engine, const Note& note, StockPlan& plan) {
  const NoteBoxes& b = kind_.boxes;
  try {
    plan = engine.plan(*db_, note, [this, &b](int) {
      // The answer moves the focus on every kind; stock-in also adds the item on Yes.
      const bool yes = ui::askYesNo(QStringLiteral("仓库里无此货号产品，是否加入？"),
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

bool NoteForm::bookAndSave(const StockEngine& engine, const StockPlan& plan, const Note& note) {
  try {
    db::Transaction transaction(*db_);
    engine.book(*db_, plan);
    NoteStore(*db_, kind_.lineTable).write(note);
    transaction.commit();
  } catch (const std::runtime_error& e) {  // db::DbError, BookingRefused
    reopenLists();
    failure(QStringLiteral("%1已打印，但没有保存成功：库存和单据都没有改变，这张打印的单据作废。")
                .arg(kind_.noteName),
            QString::fromUtf8(e.what()));
    return false;
  }
  for (const StockStep& step : plan.steps) {
    if (step.kind == StockStep::Booked) setBox(kind_.boxes.stock, num::str(step.newStock));
  }
  reopenLists();
  return true;
}

void NoteForm::openLists() {
  noteRows_->open(QStringLiteral("select * from %1 ").arg(kind_.lineTable));
  noteRows_->moveLast();
  stock_->open(QStringLiteral("select * from kcb "));
  if (kind_.stockAtLastRow) stock_->moveLast();
}

void NoteForm::reopenLists() {
  // Only read again for the next note: a failure here loses nothing.
  try {
    openLists();
  } catch (const db::DbError&) {
  }
}

void NoteForm::finishNote() {
  const NoteBoxes& b = kind_.boxes;
  block_.clear();
  setText(b.remark, QString());
  const QString saved = text(b.systemNumber);
  const QString system = NextNoteNumber(saved);
  setText(b.systemNumber, system);
  // The last saved number: the one just saved when the box held no number (no note yet).
  if (!b.lastNumber.isEmpty()) setText(b.lastNumber, advanceNoteNumber(text(b.lastNumber), saved));
  if (b.number != b.systemNumber) setText(b.number, advanceNoteNumber(text(b.number), system));
  startNote();
}

void NoteForm::runPrint(const PrintCommand& command) {
  if (!ui::askYesNo(QStringLiteral("是否确认打印？"), command.confirmTitle)) {
    focus(kind_.boxes.findByInitials);
    return;
  }
  if (!checkOpened()) return;
  if (command.checksRequired && !checkRequired()) return;
  if (!checkDate() || !checkStrayLines() || !checkNumbers()) return;
  const Note note = readNote(command.savesPayment);
  StockPlan plan;
  if (!planStock(*command.stock, note, plan)) return;
  QString error;
  if (!printNote(kind_.jobName, command.page, note, settings_, command.variant, &error)) {
    failure(QStringLiteral("打印没有完成，%1没有保存，库存没有改变。").arg(kind_.noteName), error);
    return;
  }
  if (!bookAndSave(*command.stock, plan, note)) return;
  finishNote();
}

void NoteForm::printAndSave() { runPrint(kind_.print); }

void NoteForm::Command7_Click() { unload(); }

}  // namespace notes

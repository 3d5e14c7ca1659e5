#include "notes/note_form.h"

#include <QDate>
#include <QTableView>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/numtext.h"
#include "platform/print/printer.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "platform/ui/controls.h"
#include "shared/current_records.h"
#include "shared/customer_search.h"
#include "shared/note_numbering.h"

namespace notes {
namespace {
const QString kInfo = QStringLiteral("信息提示");
}

std::vector<ui::Control> noteLineControls(const QString& parent, int firstTop,
                                          const std::vector<shared::LineBoxes>& lines) {
  struct Column {
    int left, width;
  };
  static const Column kColumns[] = {{960, 1575}, {2520, 2295}, {4800, 735}, {5520, 975},
                                    {6480, 975}, {7440, 1095}, {8520, 1455}};
  std::vector<ui::Control> controls;
  for (size_t k = 0; k < lines.size(); ++k) {
    const int top = firstTop + 360 * int(k);
    const shared::LineBoxes& b = lines[k];
    controls.push_back(
        ui::ControlRow(ui::Kind::Button, b.picker, QStringLiteral("··"), 240, top, 735, 375)
            .in(parent));
    const QStringList boxes = b.visible();
    for (int c = 0; c < boxes.size(); ++c) {
      controls.push_back(ui::ControlRow(ui::Kind::TextBox, boxes[c], QString(), kColumns[c].left,
                                        top, kColumns[c].width, 375)
                             .in(parent));
    }
    for (const QString& hidden : {b.hiddenName, b.hiddenSpec}) {
      controls.push_back(
          ui::ControlRow(ui::Kind::TextBox, hidden, QString(), 0, 0, 0, 0).in(parent).hidden());
    }
  }
  return controls;
}

NoteForm::NoteForm(NoteKind kind)
    : kind_(std::move(kind)),
      settings_(kind_.settingsFile, kind_.settingsPrefix),
      block_(*this, kind_.lines, QStringLiteral("Text99"), QStringLiteral("Text98")) {
  setObjectName(kind_.formName);
  setWindowTitle(kind_.caption);
  build(kind_.controls);
  setClientSize(kind_.clientWidth, kind_.clientHeight);

  block_.wire();
  std::vector<QStringList> chains = block_.enterChains();
  chains.push_back({QStringLiteral("Text29"), QStringLiteral("Command8")});
  for (const QStringList& chain : chains) addEnterChain(chain);

  for (int k = 1; k <= block_.count() && k <= kind_.pickerKeys.size(); ++k) {
    onClick(block_.boxes(k).picker, [this, k] {
      if (kind_.openPicker) kind_.openPicker(kind_.pickerKeys[k - 1]);
    });
  }
  onClick(QStringLiteral("Command8"), [this] {
    if (lookup_) lookup_->FindByInitials();
  });
  onClick(QStringLiteral("Command5"), [this] {
    if (lookup_) lookup_->FindByName();
  });
  onClick(QStringLiteral("Command4"), [this] {
    if (lookup_) lookup_->refresh();
  });
  onClick(QStringLiteral("Command16"), [this] { Command16_Click(); });
  onClick(QStringLiteral("Command7"), [this] { Command7_Click(); });
  onClick(QStringLiteral("Command10"), [this] { enableSettings(true); });
  onClick(QStringLiteral("Command11"), [this] { SavePrintSettings(); });
  if (control(QStringLiteral("Option1"))) {
    onClick(QStringLiteral("Option1"),
            [this] { setText(kind_.makerFlagBox, QStringLiteral("1")); });
    onClick(QStringLiteral("Option2"),
            [this] { setText(kind_.makerFlagBox, QStringLiteral("0")); });
  }
}

NoteForm::~NoteForm() = default;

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
  setText(QStringLiteral("Text42"), shared::NextNoteNumber(text(QStringLiteral("Text2"))));
  customerModel_ = ui::bindGrid(
      ctl<QTableView>(QStringLiteral("DataGrid1")), customers_.get(),
      {QStringLiteral("gsmc"), QStringLiteral("dzh"), QStringLiteral("lxr")},
      {QStringLiteral("客户名称"), QStringLiteral("公司地址"), QStringLiteral("联系人")},
      [this] { LoadCurrentRecords(); });
  lookup_->setModel(customerModel_);
  setText(QStringLiteral("Text49"), text(QStringLiteral("Text42")));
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
  lookup_ = std::make_unique<shared::CustomerLookup>(*this, *customers_,
                                                     [this] { LoadCurrentRecords(); });
  opened_ = true;
}

void NoteForm::activate() { enableSettings(false); }

void NoteForm::startNote() {
  setText(QStringLiteral("Text32"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  setText(QStringLiteral("Text36"), settings_.text(shared::setting::kRemark));
}

void NoteForm::LoadCurrentRecords() {
  if (!opened_) return;
  shared::copyCurrentRecords(*this,
                             {{noteRows_.get(), QStringLiteral("shdxtbh"), QStringLiteral("Text2")},
                              {customers_.get(), QStringLiteral("gsmc"), QStringLiteral("Text3")},
                              {company_.get(), QStringLiteral("lxr"), QStringLiteral("Text103")},
                              {company_.get(), QStringLiteral("gsmc"), QStringLiteral("Text25")},
                              {stock_.get(), QStringLiteral("sl"), QStringLiteral("Text58")}});
}

// --- print settings -------------------------------------------------------------------------

void NoteForm::LoadPrintSettings() {
  settings_ = shared::LoadPrintSettings(kind_.settingsFile, kind_.settingsPrefix);
  for (const auto& [box, suffix] : kind_.noteTexts) setText(box, settings_.text(suffix));
  setText(kind_.defaultRemarkField, settings_.text(shared::setting::kRemark));
  setText(kind_.makerFlagBox, settings_.raw(shared::setting::kMaker));
  setText(kind_.fontSizeBox, settings_.text(shared::setting::kCompanySize));
  for (const auto& [box, suffix] : kind_.settingsOffsets)
    setText(box, settings_.millimetres(suffix));
  for (const auto& [box, suffix] : kind_.settingsTexts) setText(box, settings_.text(suffix));
}

void NoteForm::SavePrintSettings() {
  using namespace shared::setting;
  settings_.setRaw(kRemark, text(kind_.defaultRemarkField));
  setText(QStringLiteral("Text36"), text(kind_.defaultRemarkField));
  for (const auto& [box, suffix] : kind_.settingsTexts) settings_.setRaw(suffix, text(box));
  for (const auto& [box, suffix] : kind_.noteTexts) setText(box, settings_.text(suffix));
  for (const auto& [box, suffix] : kind_.settingsOffsets) {
    settings_.setRaw(suffix, shared::PrintSettings::twipsFromMillimetres(text(box)));
  }
  settings_.setRaw(kMaker, text(kind_.makerFlagBox));
  settings_.setRaw(kCompanySize, text(kind_.fontSizeBox));
  if (!shared::SavePrintSettings(settings_)) {
    failure(QStringLiteral("打印设置没有保存。"),
            QStringLiteral("写不进设置文件 %1").arg(kind_.settingsFile));
  }
  enableSettings(false);
}

void NoteForm::enableSettings(bool on) {
  for (const QString& field : kind_.settingsFields) setEnabled(field, on);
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

bool NoteForm::checkDate() {
  if (QDate::fromString(text(QStringLiteral("Text32")), QStringLiteral("yyyy-MM-dd")).isValid()) {
    return true;
  }
  ui::inform(QStringLiteral("请输入正确的日期"), kInfo);
  focus(QStringLiteral("Text32"));
  return false;
}

bool NoteForm::checkStrayLines() {
  const shared::StrayLine stray = shared::findStrayLine(block_.lines());
  if (!stray) return true;
  ui::inform(shared::strayLineMessage(stray), kInfo);
  focus(block_.boxes(stray.gap).qty);
  return false;
}

bool NoteForm::runStockOut(shared::StockOutPlan& plan) {
  std::vector<shared::StockLine> lines;
  const int taken = shared::takenLineCount(block_.lines());
  for (int k = 1; k <= taken; ++k) {
    const shared::LineBoxes& b = block_.boxes(k);
    lines.push_back({k, text(b.hh), text(b.qty), text(b.price)});
  }
  try {
    plan = shared::planStockOut(*db_, lines);
  } catch (const db::DbError& e) {
    failure(QStringLiteral("库存查不了，%1没有打印。").arg(kind_.noteName),
            QString::fromUtf8(e.what()));
    return false;
  }
  for (const shared::StockStep& step : plan.steps) {
    switch (step.kind) {
      case shared::StockStep::Missing:
        // The item stays out of the inventory whatever the answer; the answer only moves the focus.
        focus(ui::askYesNo(QStringLiteral("仓库里无此货号产品，是否加入？"),
                           QStringLiteral("松石账房"))
                  ? QStringLiteral("Command16")
                  : QStringLiteral("Command7"));
        break;
      case shared::StockStep::Refused:
        setText(QStringLiteral("Text58"), num::str(step.stock));
        ui::inform(shared::stockOutRefusal(step.line), kInfo);
        focus(block_.boxes(1).qty);
        return false;
      case shared::StockStep::Booked:
        break;
    }
  }
  return true;
}

bool NoteForm::printPage(const shared::PageLayout& page) {
  std::unique_ptr<print::Printer> printer = print::newJob(kind_.jobName);
  shared::drawPage(*printer, page, settings_.twips(shared::setting::kOffsetX),
                   settings_.twips(shared::setting::kOffsetY),
                   settings_.fontSize(shared::setting::kCompanySize),
                   [this](const QString& box) { return text(box); });
  const bool ended = printer->endDoc();
  if (ended && !printer->failed()) return true;
  failure(QStringLiteral("打印没有完成，%1没有保存，库存没有改变。").arg(kind_.noteName),
          printer->lastError());
  return false;
}

shared::NoteHeader NoteForm::noteHeader(const QString& payment) const {
  shared::NoteHeader h;
  h.systemNumber = text(QStringLiteral("Text42"));
  h.number = text(QStringLiteral("Text49"));
  h.customer = text(QStringLiteral("Text3"));
  h.date = text(QStringLiteral("Text32"));
  h.payment = payment;
  h.maker = text(QStringLiteral("Text103"));
  return h;
}

std::vector<shared::SavedLine> NoteForm::takenLines() const {
  const std::vector<shared::NoteLine> lines = block_.lines();
  const int taken = shared::takenLineCount(lines);
  std::vector<shared::SavedLine> saved;
  for (int k = 0; k < taken; ++k) {
    const shared::NoteLine& l = lines[size_t(k)];
    saved.push_back(
        {l.hh, l.savedName(), l.savedSpec(), l.unit, l.qty, l.price, l.amount, l.remark});
  }
  return saved;
}

bool NoteForm::bookAndSave(const shared::StockOutPlan& plan, const shared::NoteHeader& header) {
  try {
    db::Transaction transaction(*db_);
    shared::bookStockOut(*db_, plan);
    shared::SaveNoteLines(*noteRows_, header, takenLines());
    transaction.commit();
  } catch (const db::DbError& e) {
    reopenLists();
    failure(QStringLiteral("%1已打印，但没有保存成功：库存和单据都没有改变，这张打印的单据作废。")
                .arg(kind_.noteName),
            QString::fromUtf8(e.what()));
    return false;
  }
  for (const shared::StockStep& step : plan.steps) {
    if (step.kind == shared::StockStep::Booked)
      setText(QStringLiteral("Text58"), num::str(step.newStock));
  }
  reopenLists();
  return true;
}

void NoteForm::openLists() {
  noteRows_->open(QStringLiteral("select * from %1 ").arg(kind_.lineTable));
  noteRows_->moveLast();
  stock_->open(QStringLiteral("select * from kcb "));
}

void NoteForm::reopenLists() {
  // Only read again for the next note: a failure here loses nothing.
  try {
    openLists();
  } catch (const db::DbError&) {
  }
}

void NoteForm::finishNote() {
  block_.clear();
  setText(QStringLiteral("Text36"), QString());
  const QString saved = text(QStringLiteral("Text42"));
  const QString system = shared::NextNoteNumber(saved);
  setText(QStringLiteral("Text42"), system);
  // The last saved system number: the one just saved when the box held no number (no note yet).
  setText(QStringLiteral("Text2"), shared::advanceNoteNumber(text(QStringLiteral("Text2")), saved));
  setText(QStringLiteral("Text49"),
          shared::advanceNoteNumber(text(QStringLiteral("Text49")), system));
  startNote();
}

void NoteForm::Command16_Click() {
  if (!ui::askYesNo(QStringLiteral("是否确认打印？"), kind_.confirmTitle)) {
    focus(QStringLiteral("Command8"));
    return;
  }
  if (!checkOpened()) return;
  for (const RequiredBox& required : kind_.required) {
    if (text(required.box).isEmpty()) {
      ui::inform(required.message, kInfo);
      focus(required.focus);
      return;
    }
  }
  if (!checkDate() || !checkStrayLines()) return;
  shared::StockOutPlan plan;
  if (kind_.stock == StockEngine::Out && !runStockOut(plan)) return;
  if (!printPage(kind_.page)) return;
  const QString payment =
      kind_.paymentBox.isEmpty() ? QStringLiteral("fkfs") : text(kind_.paymentBox);
  if (!bookAndSave(plan, noteHeader(payment))) return;
  finishNote();
}

void NoteForm::Command7_Click() { unload(); }

}  // namespace notes

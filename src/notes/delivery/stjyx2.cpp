/*
 * Describes the second delivery note, with two content lines and a payment method, as data for the
 * NoteForm base. configuration() joins the controls of notePage() with the tables, picker keys and
 * main print command. compactPrint() describes a second print command that is not part of the
 * configuration, so both the constructor and the print target registration add it themselves. The
 * payment options work through the constructor's handlers, which write their word into Text62.
 */
#include "notes/delivery/stjyx2.h"

#include "pickers/ckdmcxz.h"
#include "notes/compact_page.h"
#include "notes/delivery/delivery_pages.h"
#include "notes/note_controls.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "platform/ui/controls.h"
#include "data/files.h"

namespace notes {
namespace {

using ui::Control;
using ui::Kind;

// Page 0 of SSTab1; the name before the colon has to match the tab control made in
// configuration().
const QString kNotePage = QStringLiteral("SSTab1:0");
const QString kSettingsPage = QStringLiteral("SSTab1:1");

std::vector<Control> notePage() {
  const QString p = kNotePage;
  std::vector<Control> c;
  // The heading and the title stand a little higher than the search row and the first content
  // box below them, which the taller characters of this platform's font would otherwise touch.
  Control heading = label(p, QStringLiteral("送货单打印二"), 240, 120, 2655);
  heading.font = ui::Font{ui::kSong, 15.75, true, false};
  heading.color = QStringLiteral("#0000ff");
  heading.height = 375;
  c.push_back(heading);
  for (const Control& row : customerSearchControls(p, 2280, 600)) c.push_back(row);

  for (const Control& row : deliveryTitleControls(p, 2400, 2760)) c.push_back(row);
  c.push_back(label(p, QStringLiteral("内容一"), 960, 3300));
  // This name and gs4Text43 are used again in the settings, in printedBoxes and in
  // formatTwoPage(), which prints the two boxes by name.
  c.push_back(box(p, QStringLiteral("gs4Text41"), 1680, 3240, 6135));
  c.push_back(label(p, QStringLiteral("内容二"), 960, 3660));
  c.push_back(box(p, QStringLiteral("gs4Text43"), 1680, 3600, 6135));
  c.push_back(label(p, QStringLiteral("№："), 8040, 3900, 480));
  c.push_back(box(p, QStringLiteral("Text49"), 8520, 3840, 1335));
  for (const Control& row : customerAndDateControls(p, 4320, 8520)) c.push_back(row);

  // Takes the same standard lines as k.lines, so that the boxes shown are the ones the note works
  // with.
  for (const Control& row : noteLineTableControls(p, 4920, standardNoteLines())) c.push_back(row);

  for (const Control& row : noteTotalsControls(p, 7080)) c.push_back(row);
  c.push_back(label(p, QStringLiteral("付款方式"), 1920, 7980, 840));
  c.push_back(box(p, QStringLiteral("Text62"), 2760, 7920, 1200));  // ends where 现付 begins
  c.push_back(option(p, QStringLiteral("Option3"), QStringLiteral("现付"), 3960, 7920));
  c.push_back(option(p, QStringLiteral("Option4"), QStringLiteral("月结"), 5160, 7920));
  c.push_back(label(p, QStringLiteral("客户签名、盖章"), 360, 8040, 1500));
  c.push_back(label(p, QStringLiteral("制单人签名、盖章："), 6480, 8100, 1800));
  c.push_back(box(p, QStringLiteral("Text103"), 8280, 8040, 1215));
  c.push_back(
      button(p, QStringLiteral("Command16"), QStringLiteral("打印(&P)"), 10440, 3960, 1095, 615));
  c.push_back(
      button(p, QStringLiteral("Command7"), QStringLiteral("退出(&X)"), 10920, 6120, 975, 615));
  // Hidden, but needed: compactPrint() names this button as its own.
  c.push_back(
      button(p, QStringLiteral("Command14"), QStringLiteral("打"), 10440, 4680, 495, 375).hidden());
  for (const char* name : {"Text2", "Text42", "Text58", "Text74"})
    c.push_back(hidden(p, QString::fromLatin1(name)));
  return c;
}

}  // namespace

NoteKind Stjyx2::configuration() {
  NoteKind k;
  k.formName = QStringLiteral("stjyx2");
  k.caption = QStringLiteral("送货单打印二");
  k.clientWidth = 12000;
  k.clientHeight = 9135;
  k.noteName = QStringLiteral("送货单");
  Control tabs =
      ui::ControlRow(Kind::Tabs, QStringLiteral("SSTab1"), QString(), 0, 0, 12000, 9135);
  tabs.items = {QStringLiteral("送货单打印(二)"), QStringLiteral("送货单二打印设置")};
  k.controls.push_back(tabs);
  for (const Control& c : notePage()) k.controls.push_back(c);
  for (const Control& c : settingsTabControls(kSettingsPage)) k.controls.push_back(c);

  k.boxes = standardNoteBoxes();
  k.tables = mainFileTables(QStringLiteral("ckb"));
  k.numberColumn = QStringLiteral("shdxtbh");
  // Reads k as it stands, so the boxes, tables and number column come before it.
  k.currentRecords = standardRecordCopies(k);
  k.stockAtLastRow = false;
  k.state = QStringLiteral("已打印");
  k.dz = QStringLiteral("dz");
  k.settings = noteSettingsSet(QString::fromLatin1(data::kNoteSettings), QStringLiteral("gs4"));
  // Must follow the assignment of k.settings, which would otherwise overwrite it. Each content box
  // is tied to its own setting of the set.
  k.settings.noteTexts = {{"gs4Text41", setting::kContentOne}, {"gs4Text43", setting::kContentTwo}};

  k.lines = standardNoteLines();
  k.openPicker = pickers::pickStockItem;
  k.pickerKeys = {"送货单21", "送货单22", "送货单23", "送货单24", "送货单25"};
  // The remark is taken here, and the picker's keys for this form include it as a target.
  k.pickerTakes = PickerTakes{.remark = true, .focusQuantity = true};
  k.firstQuantityKeepsFocus = false;

  k.print.button = k.boxes.print;
  k.print.confirmTitle = QStringLiteral("送货单打印");
  k.print.checksRequired = true;
  k.print.stock = &stockOut();
  k.print.page = formatTwoPage();
  k.print.variant = singleCopy();
  // The payment method is saved with the note; it is read from the box named in paymentBox, which
  // the required list also names.
  k.print.savesPayment = true;
  // Unlike on the first format, the payment method is required too, between the product and the
  // quantity.
  k.required = {{"Text6", "请选择产品", "Command1"},
                {"Text62", "请选择付款方式", "Command1"},
                {"Text9", "请输入数量", "Text9"}};
  k.paymentBox = QStringLiteral("Text62");
  k.jobName = QStringLiteral("送货单");
  k.printedBoxes = {"gs4Text41", "gs4Text43"};
  return k;
}

// Differs from the main print in more than its page: it requires no checks, uses noStock() in
// place of stockOut() and saves no payment.
PrintCommand Stjyx2::compactPrint() {
  PrintCommand c;
  c.button = QStringLiteral("Command14");
  c.confirmTitle = QStringLiteral("松石账房");
  c.checksRequired = false;
  c.stock = &noStock();
  c.page = compactPage(kStockOutTitle);
  // The single shift of 0 gives one copy at its normal place on the page.
  c.variant =
      PrintVariant{.withNumber = true, .copyShifts = {0}, .end = PrintVariant::End::NewPage};
  c.savesPayment = false;
  return c;
}

Stjyx2::Stjyx2() : NoteForm(configuration()) {
  // Text62 is the box that is required and saved, so choosing an option has to write its word
  // there.
  onClick(QStringLiteral("Option3"),
          [this] { setText(QStringLiteral("Text62"), QStringLiteral("现付")); });
  onClick(QStringLiteral("Option4"),
          [this] { setText(QStringLiteral("Text62"), QStringLiteral("月结")); });
  // Joins the main command, which the base already received in k.print.
  addPrintCommand(compactPrint());
}

LEDGER_REGISTER_FORM(Stjyx2, "stjyx2");
// compactPrint() is passed beside the configuration, which holds only the main command.
LEDGER_PRINT_TARGETS(stjyx2, [] { return printTargets(Stjyx2::configuration(), {Stjyx2::compactPrint()}); });
LEDGER_PICKER_KEYS(stjyx2, "ckdmcxz", "stjyx2", [] { return callerKeys(Stjyx2::configuration()); });

}  // namespace notes

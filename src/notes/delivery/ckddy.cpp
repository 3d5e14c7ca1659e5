/*
 * Describes a five-line stock-out note as data that the NoteForm base works from. notePage() lists
 * the controls of the first tab; configuration() adds the tab control, the settings page, the
 * tables, the picker keys and the print rules. The constructor, the print targets and the picker
 * keys all start from that one configuration. Its parts refer to controls by name, so a renamed
 * control has to be renamed wherever it is mentioned.
 */
#include "notes/delivery/ckddy.h"

#include "notes/compact_page.h"
#include "notes/note_controls.h"
#include "pickers/ckdmcxz.h"
#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "data/files.h"

namespace notes {
namespace {

using ui::Control;
using ui::Kind;

// The tab control's name and a page number counted from zero; configuration() gives SSTab1 two
// captions, for pages 0 and 1.
const QString kNotePage = QStringLiteral("SSTab1:0");
const QString kSettingsPage = QStringLiteral("SSTab1:1");

std::vector<Control> notePage() {
  const QString p = kNotePage;
  std::vector<Control> c;
  // Ckpk finds this label by its name to change the caption.
  c.push_back(ui::ControlRow(Kind::Label, QStringLiteral("Label10"),
                             QStringLiteral("出库单打印(1/3)"), 240, 360, 2655, 375)
                  .in(p)
                  .withFont({ui::kSong, 15.75, true, false})
                  .colored(QStringLiteral("#0000ff")));
  for (const Control& row : customerSearchControls(p, 2160, 840)) c.push_back(row);

  Control company = box(p, QStringLiteral("Text25"), 2880, 2640, 3930);
  company.alignment = Qt::AlignCenter;
  company.readOnly = true;
  c.push_back(company);
  Control title = label(p, QStringLiteral("出           库         单"), 2880, 3120, 3975)
                      .named(QStringLiteral("Label37"));
  title.font = ui::Font{QString(), 15, false, false};
  title.height = 375;
  c.push_back(title);
  c.push_back(label(p, QStringLiteral("№："), 7320, 3120, 495).named(QStringLiteral("Label48")));
  c.push_back(box(p, QStringLiteral("Text49"), 7920, 3000, 1455));
  c.push_back(label(p, QStringLiteral("客  户:"), 480, 3480, 735)
                  .named(QStringLiteral("Label17"))
                  .colored(QStringLiteral("#0000ff")));
  Control customer = box(p, QStringLiteral("Text3"), 1200, 3480, 2970);
  customer.readOnly = true;
  customer.font = ui::Font{ui::kSong, 11.25, false, false};
  c.push_back(customer);
  c.push_back(label(p, QStringLiteral("日期："), 7320, 3480, 615).named(QStringLiteral("Label47")));
  c.push_back(box(p, QStringLiteral("Text32"), 7920, 3480, 1455));

  // The table is built from the same standardNoteLines() that configuration() puts in k.lines, so
  // the boxes on the window and the lines of the note agree.
  for (const Control& row : noteLineTableControls(p, 4080, standardNoteLines())) c.push_back(row);

  for (const Control& row : noteTotalsControls(p, 6240)) c.push_back(row);
  for (const Control& row : noteAreaRules(p, QStringLiteral("#ff0000"), 2)) c.push_back(row);
  c.push_back(
      label(p, QStringLiteral("客户签名、盖章"), 360, 7200, 1500).named(QStringLiteral("Label46")));
  c.push_back(label(p, QStringLiteral("制单人签名、盖章："), 6360, 7320, 1800)
                  .named(QStringLiteral("Label45")));
  c.push_back(box(p, QStringLiteral("Text103"), 8280, 7200, 1215));
  c.push_back(
      button(p, QStringLiteral("Command16"), QStringLiteral("打印(&P)"), 10440, 3120, 1095, 615));
  c.push_back(
      button(p, QStringLiteral("Command7"), QStringLiteral("退出(&X)"), 10680, 4440, 975, 615));
  c.push_back(button(p, QStringLiteral("Command2"), QStringLiteral("价格为空(&K)"), 9720, 7080,
                     1455, 615));
  for (const char* name : {"Text2", "Text42", "Text58", "Text74"})
    c.push_back(hidden(p, QString::fromLatin1(name)));
  return c;
}

}  // namespace

// The order of the assignments matters, as some later ones read members of k that were set
// earlier.
NoteKind Ckddy::configuration() {
  NoteKind k;
  k.formName = QStringLiteral("ckddy");
  k.caption = QStringLiteral("出库单打印(1/3)");
  k.clientWidth = 12000;
  k.clientHeight = 9000;
  k.noteName = QStringLiteral("出库单");
  Control tabs =
      ui::ControlRow(Kind::Tabs, QStringLiteral("SSTab1"), QString(), 0, 0, 12000, 9135);
  tabs.items = {QStringLiteral("出库单打印(1/3)"), QStringLiteral("出库单打印设置")};
  k.controls.push_back(tabs);
  for (const Control& c : notePage()) k.controls.push_back(c);
  // The content lines are carried as the set holds them, not shown.
  for (const Control& c : settingsTabControls(kSettingsPage, false)) k.controls.push_back(c);
  // Stjyx2 names the same gs4 set, so the two notes share print settings.
  k.settings = noteSettingsSet(QString::fromLatin1(data::kNoteSettings), QStringLiteral("gs4"), true);
  k.boxes = standardNoteBoxes();
  // Added to the standard boxes after they are assigned, since that assignment replaces the whole
  // member. Command2 is the button 价格为空 of notePage().
  k.boxes.clearPrices = QStringLiteral("Command2");

  k.tables = mainFileTables(QStringLiteral("ckb"));
  k.numberColumn = QStringLiteral("shdxtbh");
  // Receives k as filled so far, with the boxes, the tables and the number column already in
  // place.
  k.currentRecords = standardRecordCopies(k);
  k.stockAtLastRow = false;
  k.state = QStringLiteral("已打印");
  k.dz = QStringLiteral("dz");
  k.lines = standardNoteLines();

  k.openPicker = pickers::pickStockItem;
  // One key for each line, in order. Each must equal a key the stock item picker builds from the
  // stem 出库单 and the numbers 1 to 5.
  k.pickerKeys = {"出库单1", "出库单2", "出库单3", "出库单4", "出库单5"};
  // No remark is taken, in line with the picker, which is told to leave it out for this form.
  k.pickerTakes = PickerTakes{.remark = false, .focusQuantity = true};
  k.firstQuantityKeepsFocus = true;

  // Copied from the boxes, which therefore have to be set first.
  k.print.button = k.boxes.print;
  k.print.confirmTitle = QStringLiteral("出库单打印");
  k.print.checksRequired = true;
  k.print.stock = &stockOut();
  // The paper carries the delivery title, while the window and the print job say 出库单.
  k.print.page = compactPage(kDeliveryTitle);
  k.print.variant = singleCopy();
  // This window has no payment box, so there is no payment to save or to require.
  k.print.savesPayment = false;
  k.required = {{"Text6", "请选择产品", "Command1"}, {"Text9", "请输入数量", "Text9"}};
  k.jobName = QStringLiteral("出库单");
  return k;
}

Ckddy::Ckddy() : NoteForm(configuration()) {}

LEDGER_REGISTER_FORM(Ckddy, "ckddy");
// configuration() is static, so the targets are worked out without creating the form.
LEDGER_PRINT_TARGETS(ckddy, [] { return printTargets(Ckddy::configuration()); });
LEDGER_PICKER_KEYS(ckddy, "ckdmcxz", "ckddy", [] { return callerKeys(Ckddy::configuration()); });

}  // namespace notes

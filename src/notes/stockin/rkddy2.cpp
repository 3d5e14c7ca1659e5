/*
 * Sets up the five-line stock-in note that books its goods into the inventory. configuration()
 * takes the controls from stockInControls() and the lines from stockInLines(), then adds the
 * tables, the picker and the print options, among them the stockIn() engine. The stocktaking gain
 * note starts from the same configuration, so whatever it does not replace changes along with this
 * one.
 */
#include "notes/stockin/rkddy2.h"

#include "notes/compact_page.h"
#include "notes/stockin/stockin_lines.h"
#include "notes/stockin/stockin_page.h"
#include "pickers/pmggxz.h"
#include "platform/db/database.h"
#include "data/files.h"

namespace notes {

NoteKind Rkddy2::configuration() {
  NoteKind k;
  k.formName = QStringLiteral("rkddy2");
  k.caption = QStringLiteral("入库单打印(1/3)");
  k.clientWidth = 12000;
  k.clientHeight = 9000;
  k.controls = stockInControls({QStringLiteral("入库单打印(1/3)"), QStringLiteral("入库单打印设置")},
                               QStringLiteral("入库单打印（1/3）"), 10800, 12000, 9000);
  k.noteName = QStringLiteral("入库单");

  k.boxes = standardNoteBoxes();
  k.tables = mainFileTables(QStringLiteral("rkb"));
  k.numberColumn = QStringLiteral("shdxtbh");
  // Each entry names a record source, a column and the box that goes with it. The boxes must exist
  // on the entry page; Text2, Text58 and Text63 are hidden ones there.
  k.currentRecords = {{NoteSource::NoteRows, QStringLiteral("shdxtbh"), QStringLiteral("Text2")},
                      {NoteSource::Customers, QStringLiteral("gsmc"), QStringLiteral("Text3")},
                      {NoteSource::Company, QStringLiteral("lxr"), QStringLiteral("Text103")},
                      {NoteSource::Company, QStringLiteral("gsmc"), QStringLiteral("Text25")},
                      {NoteSource::Stock, QStringLiteral("sl"), QStringLiteral("Text58")},
                      {NoteSource::Stock, QStringLiteral("je"), QStringLiteral("Text63")}};
  k.stockAtLastRow = true;
  k.state = QStringLiteral("入库");
  k.dz = QStringLiteral("dz");
  // The free texts are carried, not shown.
  k.settings = noteSettingsSet(QString::fromLatin1(data::kNoteSettings), QStringLiteral("rkddy2"), true);

  k.lines = stockInLines();
  k.openPicker = pickers::pickProduct;
  k.pickerKeys = {"入库单打印二1", "入库单打印二2", "入库单打印二3", "入库单打印二4",
                  "入库单打印二5"};
  k.pickerTakes = PickerTakes{.remark = true, .focusQuantity = true};
  // The same box, message and third entry stand again in k.required below; a change to one belongs
  // in both.
  k.pickerChecks = {{2, {"Text9", "请输入数量", "Text9"}}};
  k.firstQuantityKeepsFocus = false;

  k.print.button = k.boxes.print;
  k.print.confirmTitle = QStringLiteral("入库单打印");
  k.print.checksRequired = true;
  // Only the engine's address is kept, so the engine has to outlive each configuration that points
  // to it.
  k.print.stock = &stockIn();
  k.print.page = compactPage(kStockInTitle);
  k.print.variant = singleCopy();
  k.print.savesPayment = false;
  k.required = {{"Text6", "请选择产品", "Command1"}, {"Text9", "请输入数量", "Text9"}};
  k.jobName = QStringLiteral("入库单");
  return k;
}

Rkddy2::Rkddy2() : NoteForm(configuration()) {}

LEDGER_REGISTER_FORM(Rkddy2, "rkddy2");
LEDGER_PRINT_TARGETS(rkddy2, [] { return printTargets(Rkddy2::configuration()); });
LEDGER_PICKER_KEYS(rkddy2, "pmggxz", "rkddy2", [] { return callerKeys(Rkddy2::configuration()); });

}  // namespace notes

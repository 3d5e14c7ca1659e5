/*
 * Configures two reprint forms that share one window layout. common() fills in what both have
 * alike, each configuration() adds its own table, texts, positions, tab order and page, and the
 * constructors hand the result to ReprintForm.
 */
#include "notes/reprint/stock_reprints.h"

#include "data/files.h"
#include "notes/compact_page.h"
#include "notes/reprint/reprint_window.h"

namespace notes {
namespace {

ReprintKind common(const QString& noteRows) {
  ReprintKind k;
  const QString file = QString::fromLatin1(data::kMainDb);
  k.company = {file, QStringLiteral("bssz")};
  k.noteRows = {file, noteRows};
  k.numberColumn = QStringLiteral("shdhm");
  k.boxes = reprintBoxes();
  k.lines = noteViewLines();
  k.clientWidth = kReprintWindowWidth;
  k.clientHeight = reprintWindowHeight(k.lines);
  k.handles = reprintWindowHandles();
  k.findTitle = QStringLiteral("送货单查询");
  k.settings = noteSettingsSet(QString::fromLatin1(data::kNoteSettings), QStringLiteral("gs4")).readOnly();
  k.declinedPrintFocus = k.handles.find;
  k.refuseNonNumbers = false;
  k.findFocusesNumber = true;
  k.makerWithHeader = false;
  k.savedAmounts = false;
  k.variant = singleCopy();
  return k;
}

}  // namespace

ReprintKind Ckdcd::configuration() {
  ReprintKind k = common(QStringLiteral("ckb"));
  k.formName = QStringLiteral("ckdcd");
  // Set before the controls, because the caption is also the title shown inside the window.
  k.caption = QStringLiteral("出库单重打");
  k.controls = reprintWindowControls({k.caption, 1935, QStringLiteral("请输入出库单单号"), 600, 960, 2400,
                               840, 3720, QStringLiteral("出          库         单"), 6120},
                                      k.lines, k.boxes);
  k.whiteBackground = true;
  k.minMaxButtons = true;
  k.tabOrder =
      QStringList{"Text32", "Text49", "Command7", "Text36", "Text103", "Text99", "Text98"} +
      reprintRowBoxes(k.lines, false) + QStringList{"Text3", "Text25", "Text29", "Command8"} + reprintUnitBoxes(k.lines, true) +
      QStringList{"Command14", "DataGrid1"};
  k.firstFocus = QStringLiteral("Text32");
  k.emptyNumberMessage = QStringLiteral("请输入出库单单号！");
  k.notFoundQuestion = QStringLiteral("没有查询到您所要的出库单，是否重新查询？");
  k.confirmTitle = QStringLiteral("出库单重打");
  k.page = compactPage(kStockOutTitle, NoteField::Number);
  k.jobName = k.caption;
  return k;
}

ReprintKind Rkdcd::configuration() {
  ReprintKind k = common(QStringLiteral("rkb"));
  k.formName = QStringLiteral("rkdcd");
  k.caption = QStringLiteral("入库单重打");
  // Every position passed here is 120 twips less than its counterpart in Ckdcd; the title width is
  // the same.
  k.controls = reprintWindowControls({k.caption, 1935, QStringLiteral("请输入入库单单号"), 480, 840, 2280,
                               720, 3600, QStringLiteral("入          库         单"), 6000},
                                      k.lines, k.boxes);
  k.whiteBackground = false;
  k.minMaxButtons = false;
  // This is the order of Ckdcd run backwards, with the two row helpers turned round to match,
  // except that DataGrid1 stands after Command7 instead of at the front. In both forms the first
  // entry is also firstFocus.
  k.tabOrder = QStringList{"Command14"} + reprintUnitBoxes(k.lines, false) +
               QStringList{"Command8", "Text29", "Text25", "Text3"} + reprintRowBoxes(k.lines, true) +
               QStringList{"Text98",   "Text99",    "Text103", "Text36",
                           "Command7", "DataGrid1", "Text49",  "Text32"};
  k.firstFocus = QStringLiteral("Command14");
  k.emptyNumberMessage = QStringLiteral("请输入库单单号！");
  k.notFoundQuestion = QStringLiteral("没有查询到您所要的入库单，是否重新查询？");
  k.confirmTitle = QStringLiteral("松石账房");
  k.page = compactPage(kStockInReprintTitle, NoteField::Number);
  k.jobName = k.caption;
  return k;
}

// configuration() is static because it runs before the ReprintForm base exists.
Ckdcd::Ckdcd() : ReprintForm(configuration()) {}
Rkdcd::Rkdcd() : ReprintForm(configuration()) {}

// The registered names repeat the formName of each configuration.
LEDGER_REGISTER_FORM(Ckdcd, "ckdcd");
LEDGER_REGISTER_FORM(Rkdcd, "rkdcd");

}  // namespace notes

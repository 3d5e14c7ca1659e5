#include "notes/reprint/delivery_reprints.h"

#include "data/files.h"
#include "notes/half_page.h"
#include "notes/reprint/delivery_reprint_window.h"

namespace notes {
namespace {

// What the two configurations share: the tables and their file, the messages, the settings, the
// ten rows with their Enter chains, the header boxes, the page.
ReprintKind common(bool withSideTexts) {
  ReprintKind k;
  const QString file = QString::fromLatin1(data::kSecondDb);
  k.company = {file, QStringLiteral("bssz")};
  k.noteRows = {file, QStringLiteral("shdmx")};
  k.numberColumn = QStringLiteral("shdhm");
  k.customers = TableIn{file, QStringLiteral("khb")};
  k.handles = deliveryWindowHandles();
  k.emptyNumberMessage = QStringLiteral("请输入送货单单号");
  k.notFoundQuestion = QStringLiteral("没有查询此送货单，是否重新查询？");
  k.findTitle = QStringLiteral("送货单重打");
  k.confirmTitle = QStringLiteral("货单打印");
  k.refuseNonNumbers = true;
  k.findFocusesNumber = false;
  k.settings = noteSettingsSet(QString::fromLatin1(data::kHalfPageSettings), QStringLiteral("gs4")).readOnly();
  k.whiteBackground = false;
  k.minMaxButtons = false;
  k.boxes = reprintBoxes();
  k.boxes.number = QStringLiteral("Text42");
  k.makerWithHeader = true;
  k.lines = deliveryViewLines();
  k.savedAmounts = true;
  k.enterChains = deliveryEnterChains(withSideTexts);
  k.page = halfPage(NoteField::Number);
  k.variant = singleCopy();
  return k;
}

}  // namespace

ReprintKind Hdcd2::configuration() {
  ReprintKind k = common(true);
  k.formName = QStringLiteral("hdcd2");
  k.caption = QStringLiteral("货单重打(1/2)");
  k.clientWidth = 12135;
  k.clientHeight = 9090;
  k.controls = deliveryWindowControls(
      {.shift = 0, .sideTexts = true, .blueCustomerLabel = false, .blueLeftEdge = true});
  k.tabOrder = deliveryTabOrder(true, QString());
  k.firstFocus = QStringLiteral("Command7");
  k.refresh = QStringLiteral("Command4");
  // Enter in the quantity boxes of lines 7, 8 and 10 leads nowhere on this form.
  k.enterChains = chainsEndingAt(*k.enterChains, {"Text49", "Text68", "Text95"});
  // The side texts: filled from the settings when the form loads, printed down the right margin
  // as their boxes hold them.
  for (const SideText& side : sideTexts()) {
    k.settings.noteTexts.push_back({side.box, side.suffix});
    k.page.texts.push_back(extraText(10887, side.printY, 9, side.box));
  }
  k.jobName = k.caption;
  return k;
}

ReprintKind Hdcda4::configuration() {
  ReprintKind k = common(false);
  k.formName = QStringLiteral("hdcda4");
  k.caption = QStringLiteral("货单打印格式二（A4 1/2）重打");
  k.clientWidth = 11880;
  k.clientHeight = 9480;
  k.controls = deliveryWindowControls(
      {.shift = 240, .sideTexts = false, .blueCustomerLabel = true, .blueLeftEdge = false});
  k.tabOrder = deliveryTabOrder(false, QStringLiteral("Command14"));
  k.firstFocus = QStringLiteral("Command14");
  // The page twice on one sheet, the lower copy further down.
  k.variant = upperAndLowerCopies();
  k.jobName = k.caption;
  return k;
}

Hdcd2::Hdcd2() : ReprintForm(configuration()) {}
Hdcda4::Hdcda4() : ReprintForm(configuration()) {}

LEDGER_REGISTER_FORM(Hdcd2, "hdcd2");
LEDGER_REGISTER_FORM(Hdcda4, "hdcda4");

}  // namespace notes

/*
 * Builds the ten-line half-page stock-in note as one NoteKind. The two tab pages come from
 * notePage() and settingsPage(), the line boxes from halfPageLines(), and configuration() joins
 * them with the tables, picker keys and print options. The form, its print targets and its picker
 * keys each start from that configuration. Two things lie outside it: the extra Enter steps, which
 * the constructor adds, and the remark exception for the later lines, which rkddyKeys() makes.
 */
#include "notes/stockin/rkddy.h"

#include "notes/half_page.h"
#include "data/files.h"
#include "notes/note_controls.h"
#include "notes/stockin/stockin_lines.h"
#include "pickers/pmggxz.h"

namespace notes {
namespace {

using ui::Control;
using ui::Kind;

const QString kNotePage = QStringLiteral("SSTab1:0");
const QString kSettingsPage = QStringLiteral("SSTab1:1");
const int kWidth = 11640, kHeight = 9480;

std::vector<Control> notePage() {
  const QString p = kNotePage;
  std::vector<Control> c = customerSearchControls(p, 2160, 480);
  Control company = box(p, QStringLiteral("Text25"), 2760, 2280, 3930);
  company.alignment = Qt::AlignCenter;
  c.push_back(company);
  c.push_back(label(p, QStringLiteral("入           库         单"), 2760, 2760, 3975)
                  .named(QStringLiteral("Label37"))
                  .withFont({QString(), 15, false, false}));
  // c.back() is the Label37 title pushed just above, so nothing may be pushed between the two
  // statements.
  c.back().height = 375;
  c.push_back(label(p, QStringLiteral("№："), 7200, 2760, 480).named(QStringLiteral("Label48")));
  c.push_back(box(p, QStringLiteral("Text42"), 7800, 2640, 1455));
  c.push_back(label(p, QStringLiteral("客  户:"), 360, 3120, 735)
                  .named(QStringLiteral("Label17"))
                  .colored(QStringLiteral("#0000ff")));
  c.push_back(box(p, QStringLiteral("Text3"), 1080, 3120, 2970));
  c.push_back(label(p, QStringLiteral("日期："), 7200, 3120, 600).named(QStringLiteral("Label47")));
  c.push_back(box(p, QStringLiteral("Text32"), 7800, 3120, 1455));

  for (const Control& row : noteLineTableControls(p, 3720, halfPageLines(), 120)) c.push_back(row);
  // The rows are taken by value because two of them are changed before they are stored; they are
  // found by name, so a renamed box would silently keep its usual place.
  for (Control row : noteTotalsControls(p, 7680)) {
    // This note's total stands further right and its remark box is narrower than the other
    // notes' are.
    if (row.name == QStringLiteral("Text99")) row.left = 6600;
    if (row.name == QStringLiteral("Text36")) row.width = 8895;
    c.push_back(row);
  }
  c.push_back(label(p, QStringLiteral("客户签名、盖章"), 600, 8640, 1500));
  c.push_back(label(p, QStringLiteral("制单人签名、盖章："), 6240, 8640, 1800));
  c.push_back(box(p, QStringLiteral("Text103"), 8040, 8520, 1215));
  c.push_back(
      button(p, QStringLiteral("Command14"), QStringLiteral("打印(&P)"), 10200, 4440, 975, 615));
  c.push_back(
      button(p, QStringLiteral("Command7"), QStringLiteral("退出(&X)"), 10320, 6120, 975, 615));
  c.push_back(hidden(p, QStringLiteral("Text2")));
  return c;
}

// Six keys of the shared set, gs4 in tjyx2.ini, each shown on the settings tab (the maker choice
// carried in Text74) and written by Save.
SettingsSet settings() {
  // The shared half-page set is cut down to these keys. A setting added to the tab below has to be
  // listed here as well.
  return noteSettingsSet(QString::fromLatin1(data::kHalfPageSettings), QStringLiteral("gs4"))
      .only({setting::kCompanySize, setting::kCompanyOffset, setting::kOffsetX, setting::kOffsetY,
             setting::kRemark, setting::kMaker});
}

// The print settings: the company name's offset and size, the whole-print offsets, the default
// remark, the maker choice and the two buttons.
std::vector<Control> settingsPage(const SettingsSet& set) {
  const QString p = kSettingsPage;
  // Both setting columns keep the same lefts and widths in each row: the first box ends at 2520 +
  // 855 = 3375 and the second starts at 3360, so they overlap by 15 twips.
  auto place = [&](const QString& suffix, int left, int top, int width) {
    return settingBox(p, set, suffix, left, top, width);
  };
  std::vector<Control> c;
  c.push_back(label(p, QStringLiteral("左右"), 2640, 720, 480).named(QStringLiteral("Label1")));
  c.push_back(label(p, QStringLiteral("本司名称"), 1560, 1080, 840).named(QStringLiteral("Label11")));
  c.push_back(place(setting::kCompanyOffset, 2520, 960, 855));
  c.push_back(place(setting::kCompanySize, 3360, 960, 735));
  c.push_back(label(p, QStringLiteral("左右"), 2640, 1440, 480).named(QStringLiteral("Label3")));
  c.push_back(label(p, QStringLiteral("上下"), 3480, 1440, 480).named(QStringLiteral("Label4")));
  c.push_back(label(p, QStringLiteral("整体调整"), 1560, 1800, 840).named(QStringLiteral("Label8")));
  c.push_back(place(setting::kOffsetX, 2520, 1680, 855));
  c.push_back(place(setting::kOffsetY, 3360, 1680, 735));
  for (const Control& control : settingsButtons(p)) c.push_back(control);
  c.push_back(label(p, QStringLiteral("内容设置"), 2640, 3240, 840).named(QStringLiteral("Label6")));
  c.push_back(label(p, QStringLiteral("备注"), 1560, 3600, 600).named(QStringLiteral("Label2")));
  c.push_back(place(setting::kRemark, 2520, 3480, 7095));
  c.push_back(label(p, QStringLiteral("数字减小为左或上，反之为右或下(数值可为负)"), 2520, 4560, 4500));
  c.push_back(label(p, kOffsetNote, 3480, 8160, 6000).named(QStringLiteral("Label42")));
  // The maker choice has no visible box on this tab, but it still needs a control under the name
  // the set gives it, because it is one of the six keys kept in settings().
  c.push_back(hidden(p, set.box(setting::kMaker)));
  return c;
}

}  // namespace

const std::vector<QStringList>& Rkddy::enterSteps() {
  static const std::vector<QStringList> steps{{"Text84", "Text85"}, {"Text91", "Text92"}};
  return steps;
}

NoteKind Rkddy::configuration() {
  NoteKind k;
  k.formName = QStringLiteral("rkddy");
  k.caption = QStringLiteral("入库单打印");
  k.clientWidth = kWidth;
  k.clientHeight = kHeight;
  // The tab control names no parent, while the controls of both pages name it in theirs
  // ("SSTab1:0" and "SSTab1:1").
  Control tabs =
      ui::ControlRow(Kind::Tabs, QStringLiteral("SSTab1"), QString(), 0, 0, kWidth, kHeight);
  tabs.items = {QStringLiteral("入库单打印(1/2)"), QStringLiteral("入库单打印设置")};
  k.controls.push_back(tabs);
  for (const Control& c : notePage()) k.controls.push_back(c);
  // The settings come before settingsPage(), which takes its box names from this set; the page and
  // the saved keys thus use the same names.
  k.settings = settings();
  for (const Control& c : settingsPage(k.settings)) k.controls.push_back(c);
  k.noteName = QStringLiteral("入库单");

  // One number box, saved as both numbers; no inventory box, the print on Command14.
  k.boxes = standardNoteBoxes();
  k.boxes.number = QStringLiteral("Text42");
  k.boxes.stock.reset();
  k.boxes.print = QStringLiteral("Command14");

  // The note rows of the main file; no inventory.
  k.tables = mainFileTables(QStringLiteral("rkb"));
  k.tables.stock.reset();
  k.numberColumn = QStringLiteral("shdhm");
  // k is passed as filled so far, so the boxes, the tables without stock and the number column
  // must be set above this line to have any effect on the copies.
  k.currentRecords = standardRecordCopies(k);
  k.stockAtLastRow = false;
  k.state = QStringLiteral("已打印");
  k.dz = QStringLiteral("无");

  k.lines = halfPageLines();
  k.openPicker = pickers::pickProduct;
  // One key for each of the ten lines. The tenth ends in 十 and not in 10, so the keys cannot be
  // built from the line number.
  k.pickerKeys = {"货单格式二1", "货单格式二2", "货单格式二3", "货单格式二4", "货单格式二5",
                  "货单格式二6", "货单格式二7", "货单格式二8", "货单格式二9", "货单格式二十"};
  k.pickerTakes = PickerTakes{.remark = true, .focusQuantity = false};
  k.firstQuantityKeepsFocus = false;

  // This copies the name, so it must come after k.boxes.print has been changed to Command14.
  k.print.button = k.boxes.print;
  k.print.confirmTitle = QStringLiteral("货单打印");
  k.print.checksRequired = true;
  k.print.stock = &noStock();
  k.print.page = halfPage();
  k.print.variant = upperAndLowerCopies();
  k.print.savesPayment = false;
  k.jobName = QStringLiteral("入库单");
  return k;
}

Rkddy::Rkddy() : NoteForm(configuration()) {
  for (const QStringList& step : enterSteps()) addEnterChain(step);
}

namespace {
// Only lines 1 to 4 take the product's remark.
std::vector<pickers::CallerKey> rkddyKeys() {
  std::vector<pickers::CallerKey> keys = callerKeys(Rkddy::configuration());
  for (size_t k = 4; k < keys.size(); ++k) keys[k].targets.remark.clear();
  return keys;
}
}  // namespace

LEDGER_REGISTER_FORM(Rkddy, "rkddy");
LEDGER_PRINT_TARGETS(rkddy, [] { return printTargets(Rkddy::configuration()); });
LEDGER_PICKER_KEYS(rkddy, "pmggxz", "rkddy", rkddyKeys);

}  // namespace notes

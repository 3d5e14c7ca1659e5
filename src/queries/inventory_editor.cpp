/*
 * Edits the stock records of kcb: a grid picks a row, boxes show it, and buttons correct, delete
 * or find it by item number. The table kFields ties boxes to columns and serves layout, display,
 * locking and saving alike. list_ holds the rows together with the row on display and the
 * remembered one. Modify remembers the row and unlocks the boxes; Save and Cancel lock them,
 * return to the remembered row and fill the boxes from it.
 */
#include "queries/inventory_editor.h"

#include <QRegularExpression>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/record_source.h"
#include "platform/numtext.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "shared/current_records.h"
#include "shared/list_search.h"
#include "shared/questions.h"

namespace queries {
namespace {

const QString kTitle = QStringLiteral("库存修改");

// The record boxes: caption, box, column; shown in four rows of two.
struct Field {
  const char* caption;
  const char* box;
  const char* column;
};
// The order sets the place on the form and the label number. A new entry is laid out, shown,
// locked and saved without further code, but needs its own check in Command4_Click if it may not
// be empty.
const Field kFields[] = {
    {"货号", "Text1", "hh"},      {"品名", "Text4", "pm"},      {"规格", "Text6", "gg"},
    {"单位", "Text5", "dw"},      {"数量", "Text16", "sl"},     {"单价", "Text2", "dj"},
    {"最低库存", "Text3", "zdkc"}, {"最高库存", "Text7", "zgkc"},
};

// Columns, captions and widths correspond by position. The widths add up to 8880, within the 9000
// of DataGrid1.
const QStringList kGridColumns{"hh", "pm", "gg", "dw", "sl", "dj", "zdkc", "zgkc"};
const QStringList kGridCaptions{"货号", "品名", "规格", "单位",
                                "数量", "单价", "最低库存", "最高库存"};
const std::vector<int> kGridWidths = {1200, 1500, 1200, 780, 900, 900, 1200, 1200};

// Opens the table without a condition; used for the full list at the start and again after a
// search without result.
void listAll(db::DataSource& list) { list.open(db::RecordSource{QStringLiteral("kcb")}); }

// A search text that is a plain number ("12", "012", "1.5") finds the rows whose item number
// reads as that number; any other text the item number as written.
bool searchByItemNumber(db::DataSource& list, const QString& text) {
  // Accepts an optional sign and digits with at most one point, such as "+3", "3." or ".5". "12A"
  // and "1e3" don't match and are compared as text.
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
  db::RecordSource source{QStringLiteral("kcb")};
  if (number.match(text).hasMatch()) {
    // For "012" the bound value is 12, so a row with item number "12" is found as well as one with
    // "012". In the other branch "A12" has to equal the stored text.
    source.where(QStringLiteral("val(hh) = ?"), {num::val(text)});
  } else {
    source.where(QStringLiteral("hh = ?"), {text});
  }
  list.open(source);
  // On no match the list is left open on zero rows; the caller has to bring the full list back.
  return !list.isEmpty();
}

std::vector<ui::Control> controls() {
  std::vector<ui::Control> t;
  t.push_back(ui::ControlRow(ui::Kind::Label, "Label1", "请输入货号", 240, 300, 1080, 255));
  t.push_back(ui::ControlRow(ui::Kind::TextBox, "Text21", QString(), 1440, 240, 2280, 375));
  t.push_back(ui::ControlRow(ui::Kind::Button, "Command9", "查找(&F)", 3840, 210, 1095, 435));
  t.push_back(ui::ControlRow(ui::Kind::Button, "Command6", "刷新(&R)", 5040, 210, 1095, 435));
  int label = 2;
  int i = 0;
  for (const Field& f : kFields) {
    // Even i goes left, odd i right. For 单价, i is 5: left is 240 + 4320 = 4560, top is 900 + 2 *
    // 480 = 1860, and its box runs from 5640 to 8520.
    const int left = 240 + (i % 2) * 4320, top = 900 + (i / 2) * 480;
    t.push_back(ui::ControlRow(ui::Kind::Label, QStringLiteral("Label%1").arg(label++),
                               QString::fromUtf8(f.caption), left, top + 60, 960, 255));
    t.push_back(ui::ControlRow(ui::Kind::TextBox, QString::fromLatin1(f.box), QString(),
                               left + 1080, top, 2880, 375));
    ++i;
  }
  const std::pair<const char*, const char*> buttons[] = {{"Command1", "修改(&M)"},
                                                         {"Command4", "保存(&S)"},
                                                         {"Command3", "取消(&C)"},
                                                         {"Command2", "删除(&D)"},
                                                         {"Command5", "退出(&X)"}};
  int left = 600;
  for (const auto& [name, caption] : buttons) {
    t.push_back(ui::ControlRow(ui::Kind::Button, name, caption, left, 2880, 1215, 435));
    left += 1560;
  }
  // The fields have used Label2 to Label9, so this one becomes Label10.
  t.push_back(ui::ControlRow(ui::Kind::Label, QStringLiteral("Label%1").arg(label), "点击下表选择",
                             240, 3510, 1800, 255)
                  .colored("#0000ff"));
  t.push_back(ui::ControlRow(ui::Kind::Grid, "DataGrid1", QString(), 120, 3840, 9000, 3600));
  return t;
}

}  // namespace

InventoryEditor::InventoryEditor() : list_(*this, kTitle, listAll) {
  setWindowTitle(kTitle);
  build(controls());
  setClientSize(9240, 7560);
  // Enter follows the boxes as the form always has (货号 to 单位 first); the end of the chain
  // is Save. 最低库存 takes no part.
  setEnterChain({"Text1", "Text5", "Text6", "Text16", "Text2", "Text7", "Command4"});
  // Text4 isn't in the main chain; this leads from it to the start of that chain. The next one
  // leads from the search box to its button.
  addEnterChain({"Text4", "Text1"});
  addEnterChain({"Text21", "Command9"});
  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command4", [this] { Command4_Click(); });
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command2", [this] { Command2_Click(); });
  onClick("Command9", [this] { Command9_Click(); });
  onClick("Command6", [this] { Command6_Click(); });
  onClick("Command5", [this] { Command5_Click(); });
}

void InventoryEditor::load() {
  list_.open("DataGrid1", kGridColumns, kGridCaptions, kGridWidths, [this] { DataGrid1_Click(); });
  ShowCurrentRecord();
  setLocked(true);
}

void InventoryEditor::activate() {
  if (list_.reopenAll()) ShowCurrentRecord();
}

void InventoryEditor::ShowCurrentRecord() {
  // Without an open list the boxes are emptied.
  for (const Field& f : kFields) {
    setText(QString::fromLatin1(f.box),
            list() ? list()->field(QString::fromLatin1(f.column)) : QString());
  }
  // Save and Delete look for the row marked here, even if the list has moved on since.
  list_.currentIsShown();
}

void InventoryEditor::setLocked(bool locked) {
  for (const Field& f : kFields) setEnabled(QString::fromLatin1(f.box), !locked);
}

void InventoryEditor::enableButtons(bool editing) {
  for (const char* b : {"Command1", "Command2", "Command5"}) setEnabled(b, !editing);
  // Save and Cancel are on in both states, so Save can also run while the boxes are locked.
  for (const char* b : {"Command3", "Command4"}) setEnabled(b, true);
}

void InventoryEditor::Command1_Click() {
  setLocked(false);
  enableButtons(true);
  list_.rememberShown();
}

void InventoryEditor::Command4_Click() {
  // The checks in their order, on the texts as typed: empty means no character at all, so a box
  // of blanks passes and is stored empty.
  struct Check {
    const char* box;
    bool (*fails)(const QString& typed);
    const char* message;
    const char* title;
  };
  // These two capture nothing, which is what lets them convert to the plain function pointer in
  // Check.
  const auto empty = [](const QString& typed) { return typed.isEmpty(); };
  const auto tooLong = [](const QString& typed) { return typed.size() > 50; };
  // Text1 comes twice: 51 characters pass the first check and fail the second, 50 pass both.
  // Blanks count, as trimming comes later. The price and the two stock limits have no check and
  // may be saved empty.
  const Check checks[] = {
      {"Text1", empty, "请输入货号", "客户管理,信息提示"},
      {"Text1", tooLong, "货号不能大于50个字", "货单修改,信息提示"},
      {"Text4", empty, "请输入产品名称", "货单修改,信息提示"},
      {"Text6", empty, "请输入规格", "货单修改,信息提示"},
      {"Text5", empty, "请输入单位", "货单修改,信息提示"},
      {"Text16", empty, "请输入数量", "货单修改,信息提示"},
  };
  for (const Check& c : checks) {
    const QString box = QString::fromLatin1(c.box);
    if (!c.fails(text(box))) continue;
    ui::inform(QString::fromUtf8(c.message), QString::fromUtf8(c.title));
    focus(box);  // a locked box takes no focus: it then stays where it was
    return;
  }
  // The texts are collected before the list is moved, so what is written is what was typed.
  QHash<QString, QVariant> values;
  for (const Field& f : kFields) {
    values.insert(QString::fromLatin1(f.column), text(QString::fromLatin1(f.box)).trimmed());
  }
  try {
    // Moves the list to the row in the boxes, so the update can't land on another current row.
    // When there is none, the boxes stay unlocked or locked as they were.
    if (!list_.toShown()) {
      ui::inform(QStringLiteral("没有选中的库存记录，未保存。"), kTitle);
      return;
    }
    list()->update(values);
  } catch (const db::DbError& e) {
    // Returns before the boxes are refilled, so the typed values are still there for another try.
    list_.report(e);
    return;
  }
  setLocked(true);
  enableButtons(false);
  list_.changed();
  list_.goToRemembered();
  ShowCurrentRecord();
}

void InventoryEditor::Command3_Click() {
  setLocked(true);
  enableButtons(false);
  // Must come before the display, which reads the current row and so overwrites the typed changes.
  list_.goToRemembered();
  ShowCurrentRecord();
}

void InventoryEditor::Command2_Click() {
  if (!list()) return;
  // deleteShown gets the question as a function and calls for an answer itself; the boxes are
  // refilled from the current row in either case.
  list_.deleteShown([] {
    return questions::ask(questions::Question::DeleteCustomer, QStringLiteral("客户管理,信息提示"));
  });
  ShowCurrentRecord();
}

void InventoryEditor::Command9_Click() {
  if (!list()) return;
  try {
    shared::runListSearch(
        *this, {.box = "Text21",
                .emptyMessage = QStringLiteral("请输入货号"),
                .search =
                    [this](const QString& text) {
                      const bool found = searchByItemNumber(*list(), text);
                      // Needed whether or not a row was found, because searchByItemNumber has
                      // reopened the list on other rows.
                      list_.changed();
                      return found;
                    },
                .listAll =
                    [this] {
                      listAll(*list());
                      list_.changed();
                    },
                .showCurrent = [this] { ShowCurrentRecord(); },
                .focusAfterNo = "Command5",
                .notFoundQuestion = QStringLiteral("没有查询到货物，是否重新查询？"),
                .focusAfterMatch = "Command1",
                // The boxes keep the row they showed: it becomes the list's current row again.
                .afterYes =
                    [this] {
                      // The mark is set only if the row is in the list again; otherwise the first
                      // row would pass for the one in the boxes.
                      if (list_.toShown()) list_.currentIsShown();
                    }});
  } catch (const db::DbError& e) {
    list_.report(e);
    // The error may come after the list was opened on the searched rows, so the full list is
    // restored before the boxes are filled.
    if (list_.reopenAll()) ShowCurrentRecord();
  }
}

void InventoryEditor::Command6_Click() {
  // Leaves the text in Text21 alone, so the same search can be repeated.
  if (list_.reopenAll()) ShowCurrentRecord();
}

void InventoryEditor::Command5_Click() { unload(); }

void InventoryEditor::DataGrid1_Click() { ShowCurrentRecord(); }

LEDGER_REGISTER_FORM(InventoryEditor, "kcxg");

}  // namespace queries

/*
 * Lists the products in a grid, shows the current one in boxes and lets the user correct, delete
 * or search for it. The rows, the product on display and the remembered product are kept in list_,
 * and the buttons drive it. load() opens the list, fills the boxes and locks them; Command1_Click
 * unlocks them and remembers the product; Command4_Click and Command3_Click lock them again and go
 * back to it. ShowCurrentRecord copies the current row into the boxes, so it has to follow a move
 * in the list.
 */
#include "products/pmgg2.h"

#include <QDateEdit>
#include <QTableView>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "products/catalogue.h"
#include "shared/list_search.h"
#include "shared/questions.h"

namespace products {
namespace {

const QString kTitle = QStringLiteral("品名规格管理");
const QString kEditTitle = QStringLiteral("名称修改");

// The columns the record display copies, each into its box.
const std::pair<const char*, const char*> kShown[] = {
    {"hh", "Text1"}, {"pm", "Text2"}, {"gg", "Text10"}, {"dw", "Text3"},
    {"dj", "Text4"}, {"bz", "Text5"}, {"lrr", "Text6"}, {"lrsj", "Text7"},
};
// The boxes that are locked while browsing.
const char* const kEditingBoxes[] = {"Text1", "Text2", "Text3", "Text4",
                                     "Text5", "Text6", "Text7", "Text10"};

// Columns, captions and widths are matched by position, so a new column needs an entry at the same
// place in all three. The widths add up to 10125, within the 10440 of DataGrid1.
const QStringList kGridColumns{"hh", "pm", "gg", "dw", "dj", "bz", "lrr", "lrsj"};
const QStringList kGridCaptions{"货号", "品名", "规格",   "单位",
                                "单价", "备注", "录入人", "录入时间"};
// Column widths in twips: all eight columns in view at once.
const std::vector<int> kGridWidths = {1200, 1800, 1350, 900, 1050, 1500, 1050, 1275};

std::vector<ui::Control> controls() {
  std::vector<ui::Control> t;
  ui::Control heading =
      ui::ControlRow(ui::Kind::Label, "Label1", "品名规格管理", 3840, 120, 3000, 450);
  heading.font.size = 15;
  heading.font.bold = true;
  heading.alignment = Qt::AlignCenter;
  t.push_back(heading);
  // Caption, box, and their place: three rows of three.
  struct Field {
    const char* caption;
    const char* box;
    int row, column;
  };
  const Field fields[] = {
      {"货  号", "Text1", 0, 0}, {"品名", "Text2", 0, 1},         {"规格", "Text10", 0, 2},
      {"单  位", "Text3", 1, 0}, {"单价", "Text4", 1, 1},         {"备  注", "Text5", 1, 2},
      {"录入人", "Text6", 2, 0}, {"录入时间", "DTPicker1", 2, 1},
  };
  // Label1 is the heading, so counting starts at 2: the eight field captions become Label2 to
  // Label9, the two later captions Label10 and Label11.
  int label = 2;
  auto nextLabel = [&] { return QStringLiteral("Label%1").arg(label++); };
  for (const Field& f : fields) {
    // For 单价 in row 1, column 1, left is 240 + 3480 = 3720 and top is 720 + 480 = 1200. Its box
    // starts at 4620 and ends at 6960, 240 short of the next column at 7200.
    const int left = 240 + f.column * 3480, top = 720 + f.row * 480;
    t.push_back(ui::ControlRow(ui::Kind::Label, nextLabel(), QString::fromUtf8(f.caption), left,
                               top + 45, 900, 255));
    const bool date = QLatin1String(f.box) == QLatin1String("DTPicker1");
    t.push_back(ui::ControlRow(date ? ui::Kind::Date : ui::Kind::TextBox,
                               QString::fromLatin1(f.box), QString(), left + 900, top, 2340, 315));
  }
  // These two hold values between methods and are reached by name like the visible boxes, so their
  // place and size don't matter.
  for (const char* name : {"Text7", "Text8"}) {
    t.push_back(ui::ControlRow(ui::Kind::TextBox, name, QString(), 0, 0, 1500, 315).hidden());
  }
  const std::pair<const char*, const char*> buttons[] = {{"Command1", "修改(&M)"},
                                                         {"Command4", "保存(&S)"},
                                                         {"Command3", "取消(&C)"},
                                                         {"Command2", "删除(&D)"},
                                                         {"Command5", "退出(&X)"}};
  // The buttons start at 1140, 2820, 4500, 6180 and 7860; a step of 1680 leaves 480 between
  // buttons 1200 wide.
  int left = 1140;
  for (const auto& [name, caption] : buttons) {
    t.push_back(ui::ControlRow(ui::Kind::Button, name, caption, left, 2220, 1200, 390));
    left += 1680;
  }
  t.push_back(
      ui::ControlRow(ui::Kind::Label, nextLabel(), "请输入品名的简码", 240, 2805, 1740, 255));
  t.push_back(ui::ControlRow(ui::Kind::TextBox, "Text9", QString(), 2040, 2760, 2400, 315));
  t.push_back(ui::ControlRow(ui::Kind::Button, "Command7", "简码查找(J)", 4560, 2730, 1320, 375));
  t.push_back(ui::ControlRow(ui::Kind::Button, "Command6", "刷新(&R)", 6000, 2730, 1200, 375));
  t.push_back(ui::ControlRow(ui::Kind::Label, nextLabel(), "点击下表选择", 240, 3270, 1800, 255)
                  .colored("#0000ff"));
  t.push_back(ui::ControlRow(ui::Kind::Grid, "DataGrid1", QString(), 120, 3570, 10440, 4200));
  return t;
}

}  // namespace

// listAll is also what the initials search uses to bring the full list back, so both show the same
// rows.
Pmgg2::Pmgg2() : list_(*this, kTitle, listAll) {
  setWindowTitle(kTitle);
  // The controls must exist before the picker is looked up and the buttons are connected by name
  // below.
  build(controls());
  setClientSize(10680, 7920);
  // A product without an entry date shows a blank picker (its lowest date).
  if (auto* picker = ctl<QDateEdit>("DTPicker1")) picker->setSpecialValueText(QStringLiteral(" "));

  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command4", [this] { Command4_Click(); });
  onClick("Command2", [this] { Command2_Click(); });
  onClick("Command5", [this] { Command5_Click(); });
  onClick("Command6", [this] { Command6_Click(); });
  onClick("Command7", [this] { Command7_Click(); });
}

Pmgg2::~Pmgg2() = default;

void Pmgg2::load() {
  list_.open("DataGrid1", kGridColumns, kGridCaptions, kGridWidths, [this] { DataGrid1_Click(); });
  ShowCurrentRecord();
  setLocked(true);
}

// When reopenAll returns false the boxes keep what they show.
void Pmgg2::activate() {
  if (list_.reopenAll()) ShowCurrentRecord();
}

void Pmgg2::ShowCurrentRecord() {
  for (const auto& [column, box] : kShown) {
    // Without an open list the boxes are emptied instead of keeping an earlier product.
    setText(box, list() ? list()->field(QString::fromLatin1(column)) : QString());
  }
  // Marks this row as the one on display; Save and Delete later work on the marked row, not on
  // whatever row is current by then.
  list_.currentIsShown();
  if (auto* picker = ctl<QDateEdit>("DTPicker1")) {
    // Reads the text the loop above has just put into Text7, so it has to stay after the loop.
    const QDate date = parseEntryDate(text("Text7"));
    // The lowest date stands for "no date" here, and Save tests for the same value.
    picker->setDate(date.isValid() ? date : picker->minimumDate());
  }
}

void Pmgg2::setLocked(bool locked) {
  for (const char* name : kEditingBoxes) setEnabled(QString::fromLatin1(name), !locked);
}

void Pmgg2::Command1_Click() {
  setLocked(false);
  // Modify, Delete and Exit stay off until Save or Cancel turns them on again.
  for (const char* b : {"Command1", "Command2", "Command5"}) setEnabled(b, false);
  list_.rememberShown();
}

void Pmgg2::Command3_Click() {
  setLocked(true);
  for (const char* b : {"Command1", "Command2", "Command4", "Command5"}) setEnabled(b, true);
  // The move comes first because the display reads the current row; filling the boxes from it is
  // what discards the typed changes.
  list_.goToRemembered();
  ShowCurrentRecord();
}

void Pmgg2::Command4_Click() {
  // An empty Text2 ends Save below instead of being filled, so the initials computed here belong
  // to the name that is written.
  setText("Text8", initialsOf(text("Text2").trimmed()));
  // Checks and fillings in their order; a failed check ends Save with the fillings made.
  struct Step {
    const char* box;
    const char* message;  // nullptr: an empty box is filled with "暂无"
  };
  // With Text10 and Text6 empty and the rest given, Text10 is filled first, then the message for
  // Text6 ends Save and Text10 keeps its filling.
  const Step steps[] = {
      {"Text1", "请输入货号"},   {"Text2", "请输入品名"}, {"Text10", nullptr},
      {"Text3", "请输入单位"},   {"Text4", nullptr},      {"Text5", nullptr},
      {"Text6", "请输入录入人"},
  };
  for (const Step& s : steps) {
    const QString box = QString::fromLatin1(s.box);
    if (!text(box).isEmpty()) continue;  // a box of blanks passes; Save trims it away
    if (!s.message) {
      setText(box, kNotGiven);
      continue;
    }
    ui::prompts().message(QString::fromUtf8(s.message), kEditTitle, ui::Icon::None);
    focus(box);  // a locked box takes no focus: it then stays where it was
    return;
  }
  auto* picker = ctl<QDateEdit>("DTPicker1");
  // A picker at its lowest date means no date was chosen, so the text from the row is written
  // back. An entry date that parseEntryDate can't read thus survives a Save instead of becoming
  // the lowest date.
  const QString date = picker->date() == picker->minimumDate() ? text("Text7").trimmed()
                                                               : entryDateText(picker->date());
  try {
    // The current row can differ from the product in the boxes after a search without result, so
    // the list is moved first. If that fails nothing is written, and the boxes stay as typed.
    if (!list_.toShown()) {
      ui::prompts().message(QStringLiteral("没有选中的品名规格，未保存。"), kEditTitle,
                            ui::Icon::None);
      return;
    }
    list()->update({{"hh", text("Text1").trimmed()},
                   {"pm", text("Text2").trimmed()},
                   {"gg", text("Text10").trimmed()},
                   {"dw", text("Text3").trimmed()},
                   {"dj", text("Text4").trimmed()},
                   {"bz", text("Text5").trimmed()},
                   {"lrr", text("Text6").trimmed()},
                   {"lrsj", date},
                   {"pmzjm", text("Text8")}});
  } catch (const db::DbError& e) {
    // Returning before the boxes are locked and refilled keeps the typed text, so Save can be
    // pressed again.
    ui::reportDatabaseFailureUnchanged(kEditTitle, e);
    return;
  }
  setLocked(true);
  for (const char* b : {"Command1", "Command2", "Command3", "Command4", "Command5"})
    setEnabled(b, true);
  // The boxes are filled from the list again at the end, so they show the row as the list has it
  // rather than the text as typed.
  list_.changed();
  list_.goToRemembered();
  ShowCurrentRecord();
}

void Pmgg2::Command2_Click() {
  if (!list()) return;
  // The question is passed as a function, so deleteShown decides whether and when it is asked. The
  // boxes are refilled afterwards whatever the answer was.
  list_.deleteShown([] {
    return questions::ask(questions::Question::DeleteProduct, QStringLiteral("删除当前"));
  });
  ShowCurrentRecord();
}

// Unloading hides the form; the main window beneath it is active again when the modal
// form goes.
void Pmgg2::Command5_Click() { unload(); }

void Pmgg2::Command6_Click() {
  setText("Text9", QString());
  focus("Text9");
  if (list_.reopenAll()) ShowCurrentRecord();
}

void Pmgg2::Command7_Click() {
  // The functions below dereference list(), so the search can't start without an open list.
  if (!list()) return;
  try {
    shared::runListSearch(*this, {.box = "Text9",
                                  .emptyMessage = kSearchPrompt,
                                  .search =
                                      [this](const QString& text) {
                                        const bool found = searchByInitials(*list(), text);
                                        // Called for a match and for no match alike, since the
                                        // search has worked on the list in both cases; the result
                                        // is held in found until then.
                                        list_.changed();
                                        return found;
                                      },
                                  .listAll =
                                      [this] {
                                        listAll(*list());
                                        list_.changed();
                                      },
                                  .showCurrent = [this] { ShowCurrentRecord(); },
                                  .focusAfterNo = "Command7",
                                  .notFoundQuestion = shared::kNoCustomerQuestion,
                                  .focusAfterMatch = QString(),
                                  .afterYes = {}});
  } catch (const db::DbError& e) {
    ui::reportDatabaseFailureUnchanged(kTitle, e);
    // A failed search may leave the list without the full set of rows, so it is reopened, and the
    // boxes follow only if that works.
    if (list_.reopenAll()) ShowCurrentRecord();
  }
}

void Pmgg2::DataGrid1_Click() { ShowCurrentRecord(); }

LEDGER_REGISTER_FORM(Pmgg2, "pmgg2");

}  // namespace products

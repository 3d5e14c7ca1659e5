/*
 * Lets the user browse khb and change or delete one customer at a time. The current row of the
 * data source is the shared state: a click in the grid moves it, and ShowCurrentRecord() copies it
 * into the boxes. remembered_ holds a rowid across steps that may move that row. A finished save,
 * a cancel and a delete past its checks end with returnToRemembered() and then
 * ShowCurrentRecord(), in that order, so the boxes show the row returned to. setEditing() switches
 * between browsing and editing.
 */
#include "customers/customer_management_form.h"

#include "customers/customer.h"
#include "customers/customer_editor.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/prompts.h"
#include "shared/pinyin.h"
#include "shared/questions.h"

namespace customers {

namespace {

const QString kTitle = QStringLiteral("客户管理");
const QString kMessageTitle = QStringLiteral("客户管理,信息提示");

std::vector<ui::Control> controlTable() {
  const ui::Font font{.family = ui::kSong, .size = 10.5};
  std::vector<ui::Control> t;
  t.push_back({.name = "Label1",
               .kind = ui::Kind::Label,
               .caption = "客 户 管 理",
               .left = 2955,
               .top = 120,
               .width = 3000,
               .height = 420,
               .font = {.family = ui::kSong, .size = 14, .bold = true},
               .alignment = Qt::AlignCenter});
  // The box area is ruled into a table: a frame, a rule between the rows, one between the
  // captions and the boxes, and one between the fields that share a row. The remark box stands
  // in one cell over three rows.
  {
    int line = 1;
    auto rule = [&](int x1, int y1, int x2, int y2) {
      t.push_back(ui::rule(QStringLiteral("Line%1").arg(line++), x1, y1, x2, y2));
    };
    const int left = 120, right = 8790;
    // Row 0 gives 668 and row 7 gives 720 + 3360 - 52 = 4028, the bottom of the frame. The 720 and
    // 480 must match the arguments of detailControls() below, or the rules miss the boxes.
    auto between = [](int row) { return 720 + 480 * row - 52; };  // above the row's boxes
    // The rules above rows 4 and 5 stop at 4560, which leaves rows 3 to 5 open on the right as the
    // one cell of the remark.
    for (int row = 0; row <= 7; ++row)
      rule(left, between(row), (row == 4 || row == 5) ? 4560 : right, between(row));
    rule(left, between(0), left, between(7));
    rule(1140, between(0), 1140, between(7));
    rule(right, between(0), right, between(7));
    rule(5520, between(1), 5520, between(3));  // address, company name | province, city
    rule(4560, between(3), 4560, between(7));  // the left fields | remark, country
    rule(2340, between(4), 2340, between(6));  // area code, fax | telephone, mobile
  }
  for (ui::Control& c : detailControls(720, 480, {})) t.push_back(std::move(c));
  // Stays hidden: it holds the initials so that the save can read them from a box like the other
  // columns.
  t.push_back({.name = "Text19",
               .kind = ui::Kind::TextBox,
               .left = 7320,
               .top = 720,
               .width = 1320,
               .height = 375,
               .font = font,
               .visible = false});
  const int row = 720 + 7 * 480;
  t.push_back({.name = "Label2",
               .kind = ui::Kind::Label,
               .caption = "点击下表选择",
               .left = 240,
               .top = row + 90,
               .width = 1560,
               .height = 255,
               .font = font});
  const std::pair<const char*, const char*> buttons[] = {{"Command1", "修改(&M)"},
                                                         {"Command4", "保存(&S)"},
                                                         {"Command3", "取消(&C)"},
                                                         {"Command2", "删除(&D)"},
                                                         {"Command5", "退出(&X)"}};
  int left = 1920;
  for (const auto& [name, caption] : buttons) {
    t.push_back({.name = name,
                 .kind = ui::Kind::Button,
                 .caption = caption,
                 .left = left,
                 .top = row,
                 .width = 1215,
                 .height = 435,
                 .font = font});
    left += 1335;
  }
  // Fills what is left of the client height of 7080 set in the constructor: top 4635 and height
  // 2325, which leaves 120 below.
  t.push_back({.name = "DataGrid1",
               .kind = ui::Kind::Grid,
               .left = 120,
               .top = row + 555,
               .width = 8670,
               .height = 7080 - (row + 555) - 120});
  return t;
}

}  // namespace

CustomerManagementForm::CustomerManagementForm() : adodc1_(kTitle) {
  setWindowTitle(kTitle);
  ui::setWhiteBackground(*this);
  build(controlTable());
  setClientSize(8910, 7080);
  // Enter follows the screen rows from the postcode down, the remark after the mobile.
  setEnterChain({"Text8", "Text9", "Text10", "Text11", "Text12", "Text13", "Text3", "Text4",
                 "Text1", "Text5", "Text6", "Text16", "Text2", "Text7", "Text15", "Text14",
                 "Text17", "Text18", "Command4"});
  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command4", [this] { Command4_Click(); });
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command2", [this] { Command2_Click(); });
  onClick("Command5", [this] { Command5_Click(); });
}

void CustomerManagementForm::load() {
  if (adodc1_.open(*this, QStringLiteral("DataGrid1"), gridColumns(), gridCaptions(), gridWidths(),
                   [this] { ShowCurrentRecord(); })) {
    remembered_ = source()->rowid();
    ShowCurrentRecord();
  }
  // Also runs when the table could not be opened, so the boxes start disabled either way.
  setEditing(false);
}

void CustomerManagementForm::activate() {
  adodc1_.requeryAll();
  ShowCurrentRecord();
}

void CustomerManagementForm::ShowCurrentRecord() {
  if (!source()) return;
  showRecord(*this, *source());
  setText(QStringLiteral("Text19"), source()->field(QStringLiteral("gsmczmjc")));
}

// The boxes and the buttons Command1, Command2 and Command5 are switched in opposite directions,
// so a change must be saved or cancelled before these buttons can begin another, delete or leave
// the form.
void CustomerManagementForm::setEditing(bool editing) {
  for (const auto& [box, column] : detailBoxes()) setEnabled(box, editing);
  for (const char* button : {"Command1", "Command2", "Command5"}) setEnabled(button, !editing);
  setEnabled(QStringLiteral("Command4"), true);
  setEnabled(QStringLiteral("Command3"), true);
}

void CustomerManagementForm::returnToRemembered() {
  // 0 stands for no row remembered yet.
  if (source() && remembered_ != 0) source()->moveToRowid(remembered_);
}

void CustomerManagementForm::Command1_Click() {
  if (!source() || source()->eof()) return;  // no customer to modify
  setEditing(true);
  remembered_ = source()->rowid();
  // A disabled widget cannot take the focus, so this comes after setEditing(true).
  focus(QStringLiteral("Text8"));
}

// Nothing typed reaches khb before Save, so reading the row back into the boxes is all the undoing
// needed.
void CustomerManagementForm::Command3_Click() {
  setEditing(false);
  returnToRemembered();
  ShowCurrentRecord();
}

void CustomerManagementForm::Command4_Click() {
  db::DataSource* customers = source();
  if (!customers || customers->eof()) return;  // nothing to write into
  const QString name = text(QStringLiteral("Text1")).trimmed();
  setText(QStringLiteral("Text19"), pinyin::initials(name));

  auto boxOf = [](int column) -> QString {
    if (column == kGsmczmjc) return QStringLiteral("Text19");
    for (const auto& [box, c] : detailBoxes()) {
      if (c == column) return box;
    }
    return QString();
  };
  if (!confirmFields(*this, Editor::Manage, boxOf)) return;

  // A failure of the update or the commit returns before setEditing(false), with the typed text
  // still in the boxes, so the user can try again or cancel.
  try {
    // No test for another customer of the same name: a rename to a name present is kept.
    db::Transaction transaction(customers->database());
    QHash<QString, QVariant> values;
    const QStringList& names = columnNames();
    for (int column = 0; column < kColumnCount; ++column)
      values.insert(names[column], text(boxOf(column)).trimmed());
    customers->update(values);
    transaction.commit();
  } catch (const std::exception& e) {
    ui::reportDatabaseFailure(kTitle, e);
    return;
  }
  setEditing(false);
  adodc1_.refreshGrid();
  returnToRemembered();
  ShowCurrentRecord();
}

void CustomerManagementForm::Command2_Click() {
  db::DataSource* customers = source();
  if (!customers) return;
  if (customers->recordCount() < 2) {
    ui::prompts().message(QStringLiteral("客户数据库不可为空"), QStringLiteral("警告"),
                          ui::Icon::None, ui::Buttons::Ok, ui::Answer::Ok);
    return;
  }
  if (customers->eof()) return;
  remembered_ = customers->rowid();
  if (questions::ask(questions::Question::DeleteCustomer, kMessageTitle)) {
    // The customer that followed becomes current; after the last one, the first.
    const int position = customers->position();
    const int count = customers->recordCount();
    // Positions count from 0. With 5 customers, position 2 gives 3, and position 4 gives 0 because
    // 5 < 5 fails. At least two customers are present here, so the row moved to is another than
    // the one to delete.
    customers->moveTo(position + 1 < count ? position + 1 : 0);
    const qint64 next = customers->rowid();
    // deleteCurrent() works on the current row, so the customer to delete must be made current
    // again. The rowid of the next one was taken beforehand because a deletion can shift
    // positions.
    customers->moveToRowid(remembered_);
    try {
      customers->deleteCurrent();
      // Changed only after the deletion succeeded: after a failure or a declined question the form
      // returns to the same customer.
      remembered_ = next;
    } catch (const std::exception& e) {
      ui::reportDatabaseFailure(kTitle, e);
    }
    adodc1_.refreshGrid();
  }
  returnToRemembered();
  ShowCurrentRecord();
}

void CustomerManagementForm::Command5_Click() { unload(); }

LEDGER_REGISTER_FORM(CustomerManagementForm, "khsz2");

}  // namespace customers

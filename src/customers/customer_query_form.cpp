/*
 * Narrows the customer list to what the user looks for and shows one customer of it in the boxes.
 * load() opens the list, and the two searches then reopen it with a condition: Command1 on the
 * column that searchFields() gives for the text of Combo1, Command3 on the stored initials. Both
 * check their input first, then run the query, then look whether the result is empty. A search
 * without a match reopens the whole table, so the user isn't left with an empty grid.
 */
#include "customers/customer_query_form.h"

#include "customers/customer.h"
#include "customers/customer_editor.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/like.h"
#include "platform/ui/prompts.h"
#include "shared/customer_lookup.h"
#include "shared/list_search.h"

namespace customers {

namespace {

const QString kTitle = QStringLiteral("客户查询");
const QString kInfoTitle = QStringLiteral("信息提示");
const QString kCompanyName = QStringLiteral("公司名称");
const QString kNoMatch = shared::kNoCustomerQuestion;
const QString kNoneFound = QStringLiteral("没有查询到你所需要的客户，请重新查询");

// A search field of Combo1: its column, whether the value may stand anywhere in the column
// (else only at its end), and its messages.
struct SearchField {
  QString field;
  QString column;
  bool anywhere;
  QString whenEmpty;
  QString whenNoMatch;
  bool ask;  // Yes/No question; else a plain OK message that goes on as Yes
};

// The one table behind both the list of Combo1 and the search, so a field added here appears in
// both. It is built once and lives on, which lets Command1_Click keep a pointer into it.
const std::vector<SearchField>& searchFields() {
  static const std::vector<SearchField> fields = {
      {kCompanyName, "gsmc", true, "请输入公司名称", kNoMatch, true},
      {"联系人", "lxr", false, "请输入联系人", kNoneFound, false},
      {"区号", "dhqh", false, "请输入区号", kNoneFound, true},
      {"电话号码", "dh", false, "请输入电话号码", kNoneFound, true},
      {"手机号码", "sj", false, "请输入手机号码", kNoneFound, true},
  };
  return fields;
}

std::vector<ui::Control> controlTable() {
  const ui::Font font{.family = ui::kSong, .size = 10.5};
  std::vector<ui::Control> t;
  t.push_back({.name = "Label1",
               .kind = ui::Kind::Label,
               .caption = "客 户 查 询",
               .left = 3270,
               .top = 120,
               .width = 3000,
               .height = 420,
               .font = {.family = ui::kSong, .size = 14, .bold = true},
               .alignment = Qt::AlignCenter});
  QStringList fields;
  for (const SearchField& f : searchFields()) fields << f.field;
  t.push_back({.name = "Label2",
               .kind = ui::Kind::Label,
               .caption = "请选择",
               .left = 120,
               .top = 660,
               .width = 720,
               .height = 255,
               .font = font});
  // Editable, so its text may be none of the listed fields; both searches test for that.
  t.push_back({.name = "Combo1",
               .kind = ui::Kind::Combo,
               .caption = kCompanyName,
               .left = 840,
               .top = 600,
               .width = 1320,
               .height = 375,
               .font = font,
               .items = fields,
               .editable = true});
  t.push_back({.name = "Text19",
               .kind = ui::Kind::TextBox,
               .left = 2220,
               .top = 600,
               .width = 1920,
               .height = 375,
               .font = font});
  t.push_back({.name = "Command3",
               .kind = ui::Kind::Button,
               .caption = "公司名称简码查找(&J)",
               .left = 4200,
               .top = 570,
               .width = 2280,
               .height = 435,
               .font = font});
  t.push_back({.name = "Command1",
               .kind = ui::Kind::Button,
               .caption = "开始查找(&F)",
               .left = 6540,
               .top = 570,
               .width = 1380,
               .height = 435,
               .font = font});
  t.push_back({.name = "Command2",
               .kind = ui::Kind::Button,
               .caption = "重新查找(&R)",
               .left = 7980,
               .top = 570,
               .width = 1440,
               .height = 435,
               .font = font});
  t.push_back({.name = "DataGrid1",
               .kind = ui::Kind::Grid,
               .left = 120,
               .top = 1080,
               .width = 7740,
               .height = 1560});
  t.push_back({.name = "Command5",
               .kind = ui::Kind::Button,
               .caption = "退出(&X)",
               .left = 7980,
               .top = 2205,
               .width = 1440,
               .height = 435,
               .font = font});
  for (ui::Control& c : detailControls(
           2760, 450, {{"Text6", "联系 人"}, {"Text16", "区   号"}, {"Text7", "传   真"}}))
    t.push_back(std::move(c));
  return t;
}

}  // namespace

CustomerQueryForm::CustomerQueryForm() : adodc1_(kTitle) {
  setWindowTitle(kTitle);
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);  // neither minimise nor maximise
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  ui::setWhiteBackground(*this);
  build(controlTable());
  setClientSize(9540, 6375);
  // Enter in the search text moves to the initials search, a second Enter runs it.
  setEnterChain({"Text19", "Command3"});
  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command2", [this] { Command2_Click(); });
  onClick("Command5", [this] { Command5_Click(); });
}

void CustomerQueryForm::load() {
  adodc1_.open(*this, QStringLiteral("DataGrid1"), gridColumns(), gridCaptions(), gridWidths(),
               [this] { ShowCurrentRecord(); });
  // Runs without a check of open(), since ShowCurrentRecord() does nothing without a source.
  ShowCurrentRecord();
}

void CustomerQueryForm::activate() {
  // Drops the condition of an earlier search: the list is whole again each time this runs, while
  // the typed text stays in Text19.
  adodc1_.requeryAll();
  ShowCurrentRecord();
  focus(QStringLiteral("Text19"));
}

void CustomerQueryForm::ShowCurrentRecord() {
  if (source()) showRecord(*this, *source());
}

void CustomerQueryForm::Command1_Click() {
  const QString field = text(QStringLiteral("Combo1")).trimmed();
  const QString typed = text(QStringLiteral("Text19"));
  const QString value = typed.trimmed();
  const SearchField* chosen = nullptr;
  for (const SearchField& f : searchFields()) {
    if (f.field == field) chosen = &f;
  }
  if (!chosen) return;  // a field of the user's own typing searches nothing
  if (typed.isEmpty()) {
    ui::inform(chosen->whenEmpty, kInfoTitle);
    focus(QStringLiteral("Text19"));
    return;
  }
  // Refused input returns before the query, so the list keeps its earlier result.
  if (shared::refuseOverlongSearch(*this, QStringLiteral("Text19"), value)) return;
  // With the value 345, a telephone 12345 is found and 34512 is not, as the column must end with
  // it. A company name may hold the value in any place, so 软件 finds 青禾软件公司.
  const db::Condition match = chosen->anywhere ? db::contains(chosen->column, value)
                                               : db::endsWith(chosen->column, value);
  // requery() has already told the user of a database failure. Past this line source() is not
  // null, since requery() gives false without one.
  if (!adodc1_.requery(db::RecordSource(shared::kAllCustomers).where(match)))
    return;
  if (!source()->isEmpty()) {
    ShowCurrentRecord();
    return;
  }
  // Starts as true so that a field with a plain message goes on as if Yes had been answered.
  bool again = true;
  if (chosen->ask) {
    again = ui::askYesNo(chosen->whenNoMatch, kTitle, ui::Answer::Yes);
  } else {
    ui::prompts().message(chosen->whenNoMatch, kTitle, ui::Icon::None, ui::Buttons::Ok,
                          ui::Answer::Ok);
  }
  // Yes empties the search text for a new try; No keeps the text and moves on to the exit button.
  // The whole table is opened again either way.
  if (again) {
    setText(QStringLiteral("Text19"), QString());
    focus(QStringLiteral("Text19"));
    adodc1_.requeryAll();
  } else {
    adodc1_.requeryAll();
    focus(QStringLiteral("Command5"));
  }
}

// Finds the typed letters anywhere in the initials, so hr finds QHRJ just as qhrj does. It reads
// the same Text19 as the other search but takes no column from searchFields().
void CustomerQueryForm::Command3_Click() {
  // The initials searched are those of the company name, so the search does not run while Combo1
  // holds another field.
  if (text(QStringLiteral("Combo1")).trimmed() != kCompanyName) {
    ui::inform(QStringLiteral("请选择公司名称"), kInfoTitle);
    focus(QStringLiteral("Combo1"));
    return;
  }
  const QString typed = text(QStringLiteral("Text19"));
  if (typed.isEmpty()) {
    ui::inform(QStringLiteral("请输入公司名称的字母简称，如青禾软件输入qhrj"), kInfoTitle);
    focus(QStringLiteral("Text19"));
    return;
  }
  if (shared::refuseOverlongSearch(*this, QStringLiteral("Text19"), typed.trimmed())) return;
  // The initials are kept in upper case; like compares Latin letters in either case.
  if (!adodc1_.requery(db::RecordSource(shared::kAllCustomers).where(
          db::contains(QStringLiteral("gsmczmjc"), typed.trimmed()))))
    return;
  if (!source()->isEmpty()) {
    ShowCurrentRecord();
    return;
  }
  // Unlike in Command1_Click, No keeps the user with the list: the boxes are filled from the
  // reopened table and the focus is not sent to the exit button.
  if (ui::askYesNo(kNoMatch, kTitle, ui::Answer::Yes)) {
    setText(QStringLiteral("Text19"), QString());
    focus(QStringLiteral("Text19"));
    adodc1_.requeryAll();
  } else {
    adodc1_.requeryAll();
    ShowCurrentRecord();
  }
}

// Starts over with an empty search text and the whole list; the field chosen in Combo1 stays as it
// is.
void CustomerQueryForm::Command2_Click() {
  setText(QStringLiteral("Text19"), QString());
  focus(QStringLiteral("Text19"));
  adodc1_.requeryAll();
}

void CustomerQueryForm::Command5_Click() { unload(); }

LEDGER_REGISTER_FORM(CustomerQueryForm, "khsz3");

}  // namespace customers

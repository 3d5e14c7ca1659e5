/*
 * Builds the customer entry form and turns its boxes into a new khb row. The controls come from
 * one table in which a box's index is also the position of its column, so saving and clearing can
 * loop over numbers. Save rebuilds the initials, has confirmFields look at the boxes, then tests
 * the name and adds the row inside one transaction. It empties the boxes only after the commit, so
 * a refused or failed save keeps what was typed.
 */
#include "customers/add_customer_form.h"

#include "customers/customer.h"
#include "customers/customer_editor.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/prompts.h"
#include "shared/pinyin.h"

namespace customers {

namespace {

const QString kTitle = QStringLiteral("客户添加");

std::vector<ui::Control> controlTable() {
  const ui::Font font{.family = ui::kSong, .size = 10.5};
  std::vector<ui::Control> t;
  // Takes the top of the box the label stands beside and moves the text 60 twips down: 255 twips
  // of label beside a box 375 high leave 60 above and below. Label1, given 720, therefore stands
  // from 780 to 1035.
  auto label = [&](const QString& name, const QString& caption, int left, int top, int width,
                   QString color = QString()) {
    t.push_back({.name = name,
                 .kind = ui::Kind::Label,
                 .caption = caption,
                 .left = left,
                 .top = top + 60,
                 .width = width,
                 .height = 255,
                 .font = font,
                 .color = std::move(color)});
  };
  t.push_back({.name = "Label15",
               .kind = ui::Kind::Label,
               .caption = "客 户 添 加",
               .left = 3240,
               .top = 150,
               .width = 2400,
               .height = 360,
               .font = {.family = ui::kSong, .size = 12, .bold = true},
               .alignment = Qt::AlignCenter});
  // Boxes 0 to 17: left, top, width (the remark box is taller).
  struct Box {
    int left, top, width, height;
  };
  // The row number is the khb column, so the order must follow the Column values: rows 9 to 14 are
  // the postcode characters, 600 twips apart, and row 16 is the remark, 975 high. Swapping two
  // rows would put a box beside another column's label.
  const Box boxes[18] = {{1200, 720, 3255, 375},  {1200, 1320, 1335, 375}, {5520, 1320, 1695, 375},
                         {1200, 1920, 3495, 375}, {5520, 1920, 975, 375},  {7320, 1920, 975, 375},
                         {1200, 2520, 1575, 375}, {3600, 2520, 1695, 375}, {1200, 3120, 1815, 375},
                         {3960, 3120, 375, 375},  {4560, 3120, 375, 375},  {5160, 3120, 375, 375},
                         {5760, 3120, 375, 375},  {6360, 3120, 375, 375},  {6960, 3120, 375, 375},
                         {1200, 3720, 3135, 375}, {5280, 3720, 2895, 975}, {1200, 4320, 2655, 375}};
  for (int i = 0; i < 18; ++i) {
    t.push_back({.name = AddCustomerForm::box(i),
                 .kind = ui::Kind::TextBox,
                 .left = boxes[i].left,
                 .top = boxes[i].top,
                 .width = boxes[i].width,
                 .height = boxes[i].height,
                 .font = font});
  }
  // Out of sight, but made as a box so that saving and clearing can treat the initials like the
  // other columns; index 18 is kGsmczmjc.
  t.push_back({.name = AddCustomerForm::box(18),
               .kind = ui::Kind::TextBox,
               .left = 7320,
               .top = 4320,
               .width = 975,
               .height = 375,
               .font = font,
               .visible = false});
  label("Label1", "公司名称", 120, 720, 1020);
  label("Label16", "*", 4500, 720, 150, "#ff0000");
  label("Label17", "如为个人则为姓名(个人):例张三(个人)", 4680, 720, 4080);
  label("Label2", "区  号", 120, 1320, 1020);
  label("Label18", "如北京为010或0086-10", 2580, 1320, 2160);
  label("Label3", "电话", 4800, 1320, 660);
  label("Label4", "公司地址", 120, 1920, 1020);
  label("Label5", "省/市", 4800, 1920, 660);
  label("Label6", "市/县", 6600, 1920, 660);
  label("Label7", "联系人", 120, 2520, 1020);
  label("Label8", "传真", 2880, 2520, 660);
  label("Label9", "手  机", 120, 3120, 1020);
  label("Label10", "邮编", 3240, 3120, 660);
  label("Label11", "电子邮件", 120, 3720, 1020);
  label("Label12", "备注", 4560, 3720, 660);
  label("Label13", "国   家", 120, 4320, 1020);
  label("Label14", "注：带*必需输入", 1200, 5280, 2400);
  t.push_back({.name = "Command1",
               .kind = ui::Kind::Button,
               .caption = "保存(&S)",
               .left = 1680,
               .top = 6120,
               .width = 1095,
               .height = 495,
               .font = font});
  t.push_back({.name = "Command4",
               .kind = ui::Kind::Button,
               .caption = "取消(&C)",
               .left = 3600,
               .top = 6120,
               .width = 1215,
               .height = 495,
               .font = font});
  t.push_back({.name = "Command5",
               .kind = ui::Kind::Button,
               .caption = "退出(&X)",
               .left = 5400,
               .top = 6120,
               .width = 1215,
               .height = 495,
               .font = font});
  return t;
}

}  // namespace

QString AddCustomerForm::box(int index) { return QStringLiteral("Text1(%1)").arg(index); }

AddCustomerForm::AddCustomerForm() : adodc1_(kTitle) {
  setWindowTitle(kTitle);
  build(controlTable());
  setClientSize(8805, 6975);

  // Enter walks the boxes by index, from the country box to Save; Down-arrow walks back, and
  // does nothing in the first and in the last box.
  QStringList indexed;
  // Stops at 17, which leaves the hidden initials box out of the Enter walk.
  for (int i = 0; i < 18; ++i) indexed << box(i);
  indexed << QStringLiteral("Command1");
  setIndexedBoxes(indexed);
  onKeyDown(box(17), [](int key, Qt::KeyboardModifiers) { return key == Qt::Key_Down; });

  // The Tab key visits the postcode first, as the boxes stand on paper forms.
  const int tabOrder[] = {9, 10, 11, 12, 13, 14, 3, 4, 5, 0, 6, 1, 2, 7, 8, 15, 16};
  QWidget* previous = nullptr;
  // Links each widget behind the one before it, so the calls must come in visiting order. A null
  // widget is passed over and its neighbours are joined.
  auto chain = [&](QWidget* w) {
    if (previous && w) setTabOrder(previous, w);
    if (w) previous = w;
  };
  for (int i : tabOrder) chain(control(box(i)));
  for (const char* button : {"Command1", "Command4", "Command5"}) chain(control(button));
  // The country box is missing from tabOrder because it comes here, after the three buttons.
  chain(control(box(17)));

  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command4", [this] { Command4_Click(); });
  onClick("Command5", [this] { Command5_Click(); });
}

// The list is opened when the form loads, and again by a save when that failed.
db::DataSource* AddCustomerForm::customers() {
  if (!adodc1_.source()) adodc1_.open(*this);
  return adodc1_.source();
}

void AddCustomerForm::load() { customers(); }

void AddCustomerForm::activate() { focus(box(0)); }

void AddCustomerForm::Command1_Click() {
  // The initials follow the name even when a check then stops the save.
  setText(box(kGsmczmjc), pinyin::initials(text(box(kGsmc))));
  // A Yes to a leave-out question also ends this click, because confirmFields returns false after
  // filling the box. With the five optional boxes empty, the rest valid and each question answered
  // Yes, five clicks ask one question each and the sixth goes on to save.
  if (!confirmFields(*this, Editor::Add, [](int column) { return box(column); })) return;

  db::DataSource* source = customers();
  if (!source) return;
  try {
    // The name test and the insert share this transaction. The return for a taken name leaves it
    // before anything is written, and a new row counts only once commit() has run.
    db::Transaction transaction(source->database());
    if (nameTaken(source->database(), text(box(kGsmc)))) {
      ui::prompts().message(QStringLiteral("此客户已存在！"), QStringLiteral("提示窗口"),
                            ui::Icon::None, ui::Buttons::Ok, ui::Answer::Ok);
      focus(box(kGsmc));
      return;
    }
    QStringList values;
    // Nineteen texts in column order, the hidden initials last, because the row is filled by
    // position.
    for (int i = 0; i < kColumnCount; ++i) values << text(box(i));
    source->addNewFromBoxes(values);
    transaction.commit();
  } catch (const std::exception& e) {
    ui::reportDatabaseFailure(kTitle, e);
    return;
  }
  clearBoxes();
}

// Empties the form but leaves it open, without asking first.
void AddCustomerForm::Command4_Click() { clearBoxes(); }

void AddCustomerForm::Command5_Click() { unload(); }

void AddCustomerForm::clearBoxes() {
  for (int i = 0; i < kColumnCount; ++i) setText(box(i), QString());
}

LEDGER_REGISTER_FORM(AddCustomerForm, "khsz1");

}  // namespace customers

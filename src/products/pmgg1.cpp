#include "products/pmgg1.h"

#include <QDate>
#include <QRadioButton>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "products/catalogue.h"
#include "data/files.h"

namespace products {
namespace {

const QString kTitle = QStringLiteral("品名规格添加");
const QString kGrey = QStringLiteral("#d4d0c8");
const QString kRed = QStringLiteral("#ff0000");

// The visible boxes, top to bottom, with their captions.
struct Row {
  int index;
  const char* caption;
  int top;
  bool required;
  bool readOnly;
};
const Row kRows[] = {
    {0, "编 号", 360, false, true},     {1, "货 号", 855, true, false},
    {2, "品 名", 1350, true, false},    {3, "规 格", 1845, true, false},
    {4, "单 位", 2340, true, false},    {5, "单 价", 2985, false, false},
    {6, "备 注", 3480, false, false},   {7, "录入人", 3975, false, false},
    {8, "录入时间", 4470, false, true},
};

// The unit options: name, unit, place (row 0 beside the unit box, row 1 below it; a column is
// 660 twips, a two-character unit takes two).
struct UnitOption {
  const char* name;
  const char* unit;
  int row, column;
};
const UnitOption kUnits[] = {
    {"Option1", "个", 0, 0}, {"Option2", "只", 0, 1},   {"Option4", "件", 0, 2},
    {"Option7", "片", 0, 3}, {"Option8", "台", 0, 4},   {"Option3", "克", 1, 0},
    {"Option6", "千克", 1, 1}, {"Option5", "米", 1, 3},
};

// The required boxes in their check order, with the message and title of each.
struct Check {
  int index;
  const char* message;
  const char* title;
};
const Check kChecks[] = {
    {kHh, "请输入货号", "内件名称添加"},
    {kPm, "请输入品名", "内件名称添加"},
    {kGg, "请输入规格", "规格添加"},
    {kDw, "请输入单位", "内件名称添加"},
};

constexpr int kBoxLeft = 1440, kBoxWidth = 2400, kBoxHeight = 315;

std::vector<ui::Control> controls() {
  std::vector<ui::Control> t;
  int label = 1;
  auto nextLabel = [&] { return QStringLiteral("Label%1").arg(label++); };
  for (const Row& r : kRows) {
    t.push_back(ui::ControlRow(ui::Kind::Label, nextLabel(), QString::fromUtf8(r.caption), 240,
                               r.top + 45, 1110, 255));
    ui::Control box = ui::ControlRow(ui::Kind::TextBox, Pmgg1::box(r.index), QString(), kBoxLeft,
                                     r.top, kBoxWidth, kBoxHeight);
    box.readOnly = r.readOnly;
    if (r.readOnly) box.background = kGrey;
    t.push_back(box);
    if (r.required) {
      t.push_back(ui::ControlRow(ui::Kind::Label, nextLabel(), QStringLiteral("*"),
                                 kBoxLeft + kBoxWidth + 60, r.top + 45, 150, 255)
                      .colored(kRed));
    }
  }
  for (const UnitOption& o : kUnits) {
    t.push_back(ui::ControlRow(ui::Kind::Option, QString::fromLatin1(o.name),
                               QString::fromUtf8(o.unit), 4140 + o.column * 660, 2340 + o.row * 300,
                               660 * int(QString::fromUtf8(o.unit).size()), 285));
  }
  // Not shown: the initials, the spare texts and the last row's serial number.
  for (int n = kPmzjm; n < kColumnCount; ++n) {
    t.push_back(ui::ControlRow(ui::Kind::TextBox, Pmgg1::box(n),
                               n >= kPmbz1 ? spareTexts()[n - kPmbz1] : QString(), 0, 0, kBoxWidth,
                               kBoxHeight)
                    .hidden());
  }
  t.push_back(
      ui::ControlRow(ui::Kind::TextBox, "Text3", QString(), 0, 0, kBoxWidth, kBoxHeight).hidden());
  t.push_back(
      ui::ControlRow(ui::Kind::Label, nextLabel(), "注：带*号必须输入", 240, 5010, 3000, 255)
          .colored(kRed));
  t.push_back(ui::ControlRow(ui::Kind::Button, "Command1", "保存(&S)", 1440, 5460, 1215, 420));
  t.push_back(ui::ControlRow(ui::Kind::Button, "Command2", "退出(&X)", 3000, 5460, 1215, 420));
  return t;
}

}  // namespace

QString Pmgg1::box(int index) { return QStringLiteral("Text1(%1)").arg(index); }

Pmgg1::Pmgg1() {
  setWindowTitle(kTitle);
  build(controls());
  setClientSize(7620, 6210);

  QStringList chain;
  for (const Row& r : kRows) chain << box(r.index);
  setIndexedBoxes(chain);
  for (const Row& r : kRows) {
    const int index = r.index;
    onKeyDown(box(index),
              [this, index](int key, Qt::KeyboardModifiers) { return Text1_KeyDown(index, key); });
  }
  // A click on an option writes its unit even when the option is already chosen, so that a
  // unit typed over it is replaced again.
  for (const UnitOption& o : kUnits) {
    const QString unit = QString::fromUtf8(o.unit);
    connect(ctl<QRadioButton>(QString::fromLatin1(o.name)), &QRadioButton::clicked, this,
            [this, unit] { setText(box(kDw), unit); });
  }
  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command2", [this] { Command2_Click(); });
}

Pmgg1::~Pmgg1() = default;

// The catalogue is opened when the form loads, and again by a save when that failed.
db::DataSource& Pmgg1::catalogue() {
  if (!catalogue_) {
    auto list = std::make_unique<db::DataSource>(QString::fromLatin1(data::kMainDb));
    list->open(kAllProducts);
    catalogue_ = std::move(list);
  }
  return *catalogue_;
}

void Pmgg1::load() {
  try {
    setText("Text3", lastSerialNumber(catalogue()));
    db::DataSource company(catalogue_->sharedDatabase());
    company.open(db::RecordSource{"bssz"});
    setText(box(kLrr), company.field(QStringLiteral("lxr")));
  } catch (const db::DbError& e) {
    ui::reportDatabaseFailureUnchanged(kTitle, e);
  }
  setText(box(kPmggbh), followingSerial(text("Text3")));
  setText(box(kLrsj), entryDateText(QDate::currentDate()));
}

void Pmgg1::activate() { focus(box(kHh)); }

bool Pmgg1::Text1_KeyDown(int index, int key) {
  if (index != kLrsj) return false;  // the indexed boxes move the focus
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    focus("Command1");
    return true;
  }
  return key == Qt::Key_Down;  // nothing below the last box
}

void Pmgg1::Command1_Click() {
  setText(box(kPmzjm), initialsOf(text(box(kPm))));
  for (const Check& c : kChecks) {
    if (!text(box(c.index)).isEmpty()) continue;  // a box of blanks is filled
    ui::inform(QString::fromUtf8(c.message), QString::fromUtf8(c.title));
    focus(box(c.index));
    return;
  }
  for (int n : {kDj, kBz}) {
    if (text(box(n)).isEmpty()) setText(box(n), kNotGiven);
  }
  QStringList values;
  for (int n = 0; n < kColumnCount; ++n) values << text(box(n));
  try {
    catalogue().addNewFromBoxes(values);
  } catch (const db::DbError& e) {
    ui::reportDatabaseFailureUnchanged(kTitle, e);
    return;
  }
  for (int n = kHh; n <= kBz; ++n) setText(box(n), QString());
  setText(box(kPmggbh), followingSerial(text(box(kPmggbh))));
  focus(box(kHh));
}

// Unloading hides the form; the main window beneath it is active again when the modal
// form goes.
void Pmgg1::Command2_Click() { unload(); }

LEDGER_REGISTER_FORM(Pmgg1, "pmgg1");

}  // namespace products

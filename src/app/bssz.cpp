/*
 * Builds a form for editing one row of company details at a time, driven by a single table that
 * pairs each box with its column, length limit and messages. That table is walked to fill the
 * boxes from the data source, to lock or unlock them, to check them and to collect the values for
 * saving. The data source's current row is the shared state: moving it changes what is shown and
 * also which row a save updates. Loading opens the source, and when that fails the pointer stays
 * null, so the later handlers test it before use.
 */
#include "app/bssz.h"

#include <QHash>
#include <QWidget>

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "data/files.h"

namespace app {
namespace {

using ui::ControlRow;
using ui::Kind;

// Shared by the single-line boxes and the buttons; the labels and the multi-line Text15 are built
// without it.
const ui::Font kSongFont{ui::kSong, 10.5};

// The boxes in the order "保存(&S)" checks them. limit 0: no length test; optional: an empty box
// is offered "暂无" instead of being refused.
struct BoxCheck {
  const char* box;
  const char* column;
  // The largest length still accepted, in characters: with 50, a text of 50 passes and one of 51
  // is refused.
  int limit;
  const char* tooLong;
  // A notice that ends the save when `optional` is false, a yes/no question when it is true.
  const char* whenEmpty;
  bool optional;
};
// The order of the rows decides which problem the user hears of first. A box added here is also
// filled, locked and saved, so its column must belong to the table bssz.
const BoxCheck kChecks[] = {
    {"Text9", "yb1", 1, "邮编1不能大于1个字", "请输入邮编", false},
    {"Text10", "yb2", 1, "邮编2不能大于1个字", "请输入邮编", false},
    {"Text11", "yb3", 1, "邮编3不能大于1个字", "请输入邮编", false},
    {"Text12", "yb4", 1, "邮编4不能大于1个字", "请输入邮编", false},
    {"Text13", "yb5", 1, "邮编5不能大于1个字", "请输入邮编", false},
    {"Text14", "yb6", 1, "邮编6不能大于1个字", "请输入邮编", false},
    {"Text2", "dzh", 50, "地址不能大于50个字", "请输入地址", false},
    {"Text1", "gsmc", 50, "公司名称不能大于50个字", "请输入公司名称", false},
    {"Text7", "lxr", 50, "联系人不能大于50个字", "请输入联系人", false},
    {"Text16", "dhqh", 10, "电话区号不能大于10个字", "请输入电话区号", false},
    {"Text3", "dh", 20, "电话不能大于20个字", "请输入电话", false},
    {"Text4", "hp", 25, "省/市不能大于25个字", "请输入省/市", false},
    {"Text5", "hc", 25, "市/县不能大于25个字", "请输入市/县", false},
    {"Text6", "chzh", 20, "传真不能大于20个字", "传真暂不输入？", true},
    {"Text8", "sj", 20, "手机不能大于20个字", "手机暂不输入？", true},
    {"Text17", "dzyj", 50, "电子邮件不能大于50个字", "电子邮件暂不输入？", true},
    {"Text15", "bzh", 0, "", "备注暂不输入？", true},
    {"Text18", "dhhqh", 30, "国家不能大于30个字", "国家暂不输入？", true},
};

// Also heads the messages for a failed opening and a failed save, not just the length notices.
const char* const kTooLongTitle = "本公司设置,信息提示";
const char* const kEmptyTitle = "客户添加";
const char* const kQuestionTitle = "警告";

// Each name must be one that controls() creates, since the constructor looks it up and links it to
// the one before.
const QStringList kTabOrder = {
    "Command1", "Text9",  "Text10",   "Text11",   "Text12",   "Text13", "Text14",   "Text2",
    "Text4",    "Text5",  "Text1",    "Text7",    "Text16",   "Text3",  "Text6",    "Text8",
    "Text17",   "Text15", "Command3", "Command4", "Command5", "Text18", "Command2", "Command6"};

std::vector<ui::Control> controls() {
  auto box = [](const char* name, int left, int top, int width) {
    return ControlRow(Kind::TextBox, name, "", left, top, width, 375).withFont(kSongFont);
  };
  auto label = [](const char* name, const char* caption, int left, int top, int width = 960) {
    return ControlRow(Kind::Label, name, caption, left, top, width, 255);
  };
  auto button = [](const char* name, const char* caption, int left, int top, int width) {
    return ControlRow(Kind::Button, name, caption, left, top, width, 495).withFont(kSongFont);
  };
  std::vector<ui::Control> t;
  // The box area is ruled into a table: a frame, a rule under each row of fields, one between
  // the captions and the boxes, and one between the fields that share a row. The remark box
  // stands in one cell over the telephone, fax and mobile rows.
  {
    // Rules are named by a running number, Line1 upwards, so inserting one renames those after it.
    int line = 1;
    auto rule = [&](int x1, int y1, int x2, int y2) {
      t.push_back(ui::rule(QStringLiteral("Line%1").arg(line++), x1, y1, x2, y2));
    };
    const int left = 360, right = 8760, top = 120, bottom = 4680;
    const int rows[] = {727, 1267, 1747, 2227, 2707, 3187, 3667, 4147};  // between the rows
    rule(left, top, right, top);
    // The rules at 2707 and 3187 stop at 3600, which leaves the cell from 2227 to 3667 undivided
    // for the remark box.
    for (int y : rows) rule(left, y, (y == 2707 || y == 3187) ? 3600 : right, y);
    rule(left, bottom, right, bottom);
    rule(left, top, left, bottom);
    rule(1380, top, 1380, bottom);
    rule(right, top, right, bottom);
    rule(5040, 727, 5040, 1267);  // address | province | city
    rule(6780, 727, 6780, 1267);
    rule(4990, 1267, 4990, 1747);  // company name | hint
    rule(2940, 1747, 2940, 2227);  // contact | area code | hint
    rule(5400, 1747, 5400, 2227);
    rule(3600, 2227, 3600, 3667);  // telephone, fax, mobile | remark
  }
  const char* postcode[] = {"Text9", "Text10", "Text11", "Text12", "Text13", "Text14"};
  // Six boxes 375 wide at a step of 480, so the gaps are 105; the last starts at 1440 + 480 * 5 =
  // 3840.
  for (int i = 0; i < 6; ++i) t.push_back(box(postcode[i], 1440 + 480 * i, 240, 375));
  t.push_back(label("Label1", "邮    编", 480, 360));
  t.push_back(box("Text2", 1440, 840, 3495));
  t.push_back(label("Label2", "公司地址", 480, 960));
  t.push_back(box("Text4", 5760, 840, 855));
  t.push_back(label("Label3", "省/市", 5160, 960, 600));
  t.push_back(box("Text5", 7560, 840, 975));
  t.push_back(label("Label4", "市/县/区", 6840, 960, 720));
  t.push_back(box("Text1", 1440, 1320, 3495));
  t.push_back(label("Label5", "公司名称", 480, 1440));
  t.push_back(label("Label6", "如为个人则为姓名(个人):例张三(个人)", 5040, 1440, 3840));
  t.push_back(box("Text7", 1440, 1800, 1335));
  t.push_back(label("Label7", "联系  人", 480, 1920));
  t.push_back(box("Text16", 3960, 1800, 1335));
  t.push_back(label("Label8", "区   号", 3120, 1920, 840));
  t.push_back(label("Label9", "如北京为010或0086-10", 5520, 1920, 2880));
  t.push_back(box("Text3", 1440, 2280, 1215));
  t.push_back(label("Label10", "电    话", 480, 2400));
  // Runs from 2400 to 2400 + 1215 = 3615 and so stays inside the remark cell, which ends at 3667.
  t.push_back(ControlRow(Kind::MultiText, "Text15", "", 4320, 2400, 2535, 1215));
  t.push_back(label("Label11", "备注", 3720, 2760, 600));
  t.push_back(box("Text6", 1440, 2760, 1215));
  t.push_back(label("Label12", "传    真", 480, 2880));
  t.push_back(box("Text8", 1440, 3240, 1455));
  t.push_back(label("Label13", "手   机", 480, 3360));
  t.push_back(box("Text17", 1440, 3720, 4095));
  t.push_back(label("Label14", "电子邮件", 480, 3840));
  t.push_back(box("Text18", 1440, 4200, 4095));
  t.push_back(label("Label15", "国    家", 480, 4320));
  t.push_back(button("Command1", "修改(&M)", 360, 5160, 1095));
  t.push_back(button("Command4", "保存(&S)", 1800, 5160, 1215));
  t.push_back(button("Command3", "取消(&C)", 3240, 5160, 1215));
  t.push_back(button("Command5", "退出(&X)", 4680, 5160, 1215));
  t.push_back(button("Command2", "ENGLISH(&E)", 6120, 5160, 1335));
  t.push_back(button("Command6", "中文(&Z)", 360, 5880, 1095));
  return t;
}

// Characters as the user counts them (a character outside the basic plane counts once).
int characters(const QString& text) { return int(text.toUcs4().size()); }

// Leading and trailing blanks (the space character only) removed.
QString trimBlanks(const QString& text) {
  // The two ends move towards each other and stop when they meet, so a text of blanks alone gives
  // an empty string. For "  ab " they end at 2 and 4, which leaves "ab".
  qsizetype from = 0, to = text.size();
  while (from < to && text[from] == QLatin1Char(' ')) ++from;
  while (to > from && text[to - 1] == QLatin1Char(' ')) --to;
  return text.mid(from, to - from);
}

}  // namespace

// build() has to run before the tab order, the Enter chain and the click handlers, as these refer
// to controls by name.
Bssz::Bssz() {
  setWindowTitle(QStringLiteral("本公司设置"));
  build(controls());
  setClientSize(9000, 6900);
  QWidget* previous = nullptr;
  for (const QString& name : kTabOrder) {
    QWidget* w = control(name);
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
  // Differs from the tab order: Enter passes over the multi-line Text15 and ends on the save
  // button.
  setEnterChain({"Text9", "Text10", "Text11", "Text12", "Text13", "Text14", "Text2", "Text4",
                 "Text5", "Text1", "Text7", "Text16", "Text3", "Text6", "Text8", "Text17", "Text18",
                 "Command4"});
  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command4", [this] { Command4_Click(); });
  onClick("Command5", [this] { Command5_Click(); });
  onClick("Command6", [this] { Command6_Click(); });
  onClick("Command2", [this] { Command2_Click(); });
}

Bssz::~Bssz() = default;

// A failed opening is reported and the form still comes up, with empty boxes.
void Bssz::load() {
  try {
    adodc1_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kMainDb));
    adodc1_->open(db::RecordSource{"bssz"});
  } catch (const db::DbError& e) {
    // The object may exist although open() threw; dropping it makes a null pointer the one sign of
    // having no data.
    adodc1_.reset();
    ui::inform(QStringLiteral("无法打开本公司资料：%1").arg(QString::fromUtf8(e.what())),
               kTooLongTitle, ui::Icon::Warning);
  }
  ShowCurrentRecord();
  setBoxesEnabled(false);
  focus(QStringLiteral("Command1"));
}

// Overwrites whatever has been typed, which is how a cancel discards the edits.
void Bssz::ShowCurrentRecord() {
  // A column without a value, or no row at all, shows as empty text.
  for (const BoxCheck& c : kChecks)
    setText(c.box, adodc1_ ? adodc1_->field(QString::fromLatin1(c.column)) : QString());
}

void Bssz::setBoxesEnabled(bool on) {
  for (const BoxCheck& c : kChecks) setEnabled(c.box, on);
}

// Disables itself and the exit button for the time of the edit; Command3 or a successful save
// enables both again.
void Bssz::Command1_Click() {
  setBoxesEnabled(true);
  setEnabled("Command1", false);
  setEnabled("Command5", false);
}

// Writes nothing: the source still holds the stored values, so showing its row again is enough.
void Bssz::Command3_Click() {
  setBoxesEnabled(false);
  for (const char* b : {"Command1", "Command4", "Command5"}) setEnabled(b, true);
  ShowCurrentRecord();
}

// Nothing is written until the whole table has been passed. The first box that fails ends the
// save, and the next press checks again from the top.
void Bssz::Command4_Click() {
  // A failed check puts the focus into its box; a locked box takes none (focus() skips it), so
  // the focus then stays where it was.
  for (const BoxCheck& c : kChecks) {
    const QString box = QString::fromLatin1(c.box);
    const QString value = text(box);
    // Length is tested before emptiness: "12" in Text9 counts 2 against a limit of 1 and is
    // refused. A limit of 0 skips the test.
    if (c.limit > 0 && characters(value) > c.limit) {
      ui::inform(QString::fromUtf8(c.tooLong), kTooLongTitle);
      focus(box);
      return;
    }
    if (!value.isEmpty()) continue;
    if (!c.optional) {
      ui::inform(QString::fromUtf8(c.whenEmpty), kEmptyTitle);
      focus(box);
      return;
    }
    // Either answer ends this press. After a yes the box holds "暂无" and passes next time, so with
    // fax and mobile both empty the questions come on separate presses.
    if (ui::askYesNo(QString::fromUtf8(c.whenEmpty), kQuestionTitle, ui::Answer::Yes))
      setText(box, QStringLiteral("暂无"));
    else
      focus(box);
    return;
  }

  // Tested after the boxes, so input errors are reported first even when there is no source to
  // write to.
  if (!adodc1_) {
    ui::inform(QStringLiteral("无法打开本公司资料，未能保存"), kTooLongTitle, ui::Icon::Warning);
    return;
  }
  QHash<QString, QVariant> values;
  for (const BoxCheck& c : kChecks)
    values.insert(QString::fromLatin1(c.column), trimBlanks(text(c.box)));
  try {
    // With no current row there is nothing to update, so a row is added instead.
    if (adodc1_->eof()) {
      // The file came without its rows: the details become the table's row.
      std::vector<std::pair<int, QVariant>> byPosition;
      // addNew() is given column positions rather than names. A column the table lacks has index
      // -1 and is left out, and the hash's arbitrary order does no harm because each value carries
      // its position.
      const QStringList columns = adodc1_->columns();
      for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (int i = int(columns.indexOf(it.key())); i >= 0) byPosition.emplace_back(i, it.value());
      adodc1_->addNew(byPosition);
    } else {
      adodc1_->update(values);
    }
  } catch (const db::DbError& e) {
    ui::inform(QStringLiteral("保存失败：%1").arg(QString::fromUtf8(e.what())), kTooLongTitle,
               ui::Icon::Warning);
    // Leaves before the boxes are locked or refilled, so the typed text stays for another try.
    return;
  }
  setBoxesEnabled(false);
  for (const char* b : {"Command1", "Command3", "Command4", "Command5"}) setEnabled(b, true);
  // Refills the boxes from the source, so they show the values without the blanks trimmed on
  // saving.
  ShowCurrentRecord();
}

void Bssz::Command5_Click() { unload(); }

// Also selects the row that a following save updates. The boxes are refilled, but their locked or
// unlocked state is left alone.
void Bssz::Command6_Click() {
  if (adodc1_) adodc1_->moveFirst();
  ShowCurrentRecord();
}

// In a table with a single row this lands on the same row as Command6.
void Bssz::Command2_Click() {
  if (adodc1_) adodc1_->moveLast();
  ShowCurrentRecord();
}

LEDGER_REGISTER_FORM(Bssz, "bssz");

}  // namespace app

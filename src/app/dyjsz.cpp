/*
 * Keeps one pair of print offsets, held as twips in hidden Text1 and Text2 and shown as
 * millimetres in Text4 and Text5. load fills both pairs from the row; a save turns only edited
 * millimetres back into twips, writes them and rereads the row. The test print works from the
 * hidden twips. A null adodc1_ marks a table that could not be opened.
 */
#include "app/dyjsz.h"

#include <QHash>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/numtext.h"
#include "platform/ui/print_end.h"
#include "platform/ui/prompts.h"
#include "data/files.h"

namespace app {
namespace {

using ui::Kind;

const char* const kCaption = "打印机调节";

std::vector<ui::Control> controls() {
  using R = ui::ControlRow;
  return {
      R(Kind::Label, "Label1", "打印内容左右移动", 360, 840, 1695, 255),
      R(Kind::TextBox, "Text4", "0", 2280, 720, 1095, 375),
      R(Kind::Label, "Label7", "毫米", 3480, 840, 615, 255),
      R(Kind::Label, "Label2", "打印內容上下移动", 360, 1560, 1695, 255),
      R(Kind::TextBox, "Text5", "0", 2280, 1440, 1095, 375),
      R(Kind::Label, "Label8", "毫米", 3480, 1560, 615, 255),
      R(Kind::Label, "Label3", "数字减小为左或上，反之为右或下(数值可为负)", 360, 2040, 4575, 255),
      R(Kind::Button, "Command1", "修改(&M)", 600, 3000, 1095, 495),
      R(Kind::Button, "Command4", "保存(&S)", 1920, 3000, 975, 495),
      R(Kind::Button, "Command3", "取消(&C)", 3120, 3000, 1095, 495),
      R(Kind::Button, "Command5", "退出(&X)", 4440, 3000, 975, 495),
      R(Kind::Button, "Command2", "打印测试", 600, 3720, 1095, 495),
      R(Kind::TextBox, "Text1", "", 4680, 720, 1095, 375).hidden(),
      R(Kind::TextBox, "Text2", "", 4680, 1440, 1095, 375).hidden(),
      R(Kind::TextBox, "Text3", "", 4680, 2400, 1095, 375).hidden(),
  };
}

// A whole number of twips, a half going to the even neighbour.
double roundHalfEven(double v) {
  // std::round takes a half away from zero, so a half is halved, rounded and doubled: 2.5 gives 2
  // * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4. NaN and infinity pass through for the
  // caller to catch.
  double r = std::round(v);
  if (std::fabs(v - std::trunc(v)) == 0.5) r = 2 * std::round(v / 2);
  return r;
}

}  // namespace

QString twipsToMillimetres(const QString& twips) {
  const double mm = std::floor(num::val(twips) / kTwipsPerMillimetre);
  return std::isfinite(mm) ? num::str(mm) : QStringLiteral("0");
}

QString millimetresToTwips(const QString& millimetres) {
  // The product is not rounded: 2.5 mm becomes 142.5 twips.
  return num::str(num::val(millimetres) * kTwipsPerMillimetre);
}

bool printTest(print::Printer& printer, const QString& horizontalTwips,
               const QString& verticalTwips, const QString& text) {
  // Computed in double precision: offsets far beyond a 16-bit range stay exact.
  double h = num::val(horizontalTwips);
  double v = roundHalfEven(num::val(verticalTwips));
  // An offset that is not finite counts as no move.
  if (!std::isfinite(h)) h = 0;
  if (!std::isfinite(v)) v = 0;
  printer.setPrintMove({.group = QString::fromUtf8(kCaption),
                        .across = QStringLiteral("打印内容左右移动"),
                        .down = QStringLiteral("打印內容上下移动"),
                        .x = h,
                        .y = v,
                        .twipsPerUnit = kTwipsPerMillimetre});
  // Offsets of 171 and 142.5 print at x = 1872 and y = 1843, since only the vertical one is
  // rounded (142.5 to 142).
  printer.setCurrentX(h + kTestPrintBase);
  printer.setCurrentY(v + kTestPrintBase);
  printer.setFontSize(20);
  printer.print(text);
  // The job is ended before failed() is asked, so an error met while ending it counts too.
  bool ended = printer.endDoc();
  return ended && !printer.failed();
}

Dyjsz::Dyjsz() {
  setWindowTitle(QString::fromUtf8(kCaption));
  build(controls());
  setClientSize(7230, 5295);
  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command4", [this] { Command4_Click(); });
  onClick("Command2", [this] { Command2_Click(); });
  onClick("Command5", [this] { Command5_Click(); });
}

Dyjsz::~Dyjsz() = default;

void Dyjsz::load() {
  setText("Text3", QStringLiteral("T"));
  try {
    adodc1_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kSecondDb));
    adodc1_->open(db::RecordSource{"dytj"});
  } catch (const db::DbError& e) {
    // With the source dropped the form still opens: the offsets read as empty, both boxes show 0,
    // and Command4_Click refuses to save.
    adodc1_.reset();
    ui::inform(QStringLiteral("无法打开打印调节数据：%1").arg(QString::fromUtf8(e.what())),
               kCaption, ui::Icon::Warning);
  }
  loadOffsets();
  setFieldsEnabled(false);
  // These must match what the boxes show, because Command4_Click compares against them to tell an
  // edited box from an untouched one.
  horizontalShown_ = twipsToMillimetres(text("Text1"));
  verticalShown_ = twipsToMillimetres(text("Text2"));
  setText("Text4", horizontalShown_);
  setText("Text5", verticalShown_);
}

void Dyjsz::loadOffsets() {
  // No row, or a column without a value, reads as an empty offset (0).
  setText("Text1", adodc1_ ? adodc1_->field(QStringLiteral("djpzup")) : QString());
  setText("Text2", adodc1_ ? adodc1_->field(QStringLiteral("djpzleft")) : QString());
}

void Dyjsz::setFieldsEnabled(bool on) {
  for (const char* name : {"Text1", "Text2", "Text4", "Text5"}) setEnabled(name, on);
}

void Dyjsz::Command1_Click() {
  setFieldsEnabled(true);
  setEnabled("Command1", false);
  // 退出 stays off during an edit until 保存 or 取消 turns it on again.
  setEnabled("Command5", false);
}

void Dyjsz::Command3_Click() {
  setEnabled("Text1", false);
  setEnabled("Text2", false);
  setEnabled("Text4", true);
  setEnabled("Text5", true);
  for (const char* b : {"Command1", "Command4", "Command5"}) setEnabled(b, true);
  loadOffsets();
}

void Dyjsz::Command4_Click() {
  setFieldsEnabled(false);
  for (const char* b : {"Command1", "Command3", "Command4", "Command5"}) setEnabled(b, true);
  // A box left as it stands for the stored twips keeps them, so that an offset never drifts to
  // whole millimetres; a changed box stores its millimetres × 57.
  if (text("Text4") != horizontalShown_) setText("Text1", millimetresToTwips(text("Text4")));
  // With 100 twips stored the box shows 1: left at 1, the 100 stays; changed to 2, it becomes 114.
  if (text("Text5") != verticalShown_) setText("Text2", millimetresToTwips(text("Text5")));
  const QString up = text("Text1").trimmed();
  const QString left = text("Text2").trimmed();
  if (!adodc1_) {
    ui::inform(QStringLiteral("无法打开打印调节数据，未能保存"), kCaption, ui::Icon::Warning);
    return;
  }
  try {
    if (adodc1_->eof()) {
      // An empty table gets its first row here. addNew takes column positions, so they are looked
      // up by name and do not depend on the table's column order.
      const QStringList columns = adodc1_->columns();
      adodc1_->addNew(
          {{int(columns.indexOf("djpzup")), up}, {int(columns.indexOf("djpzleft")), left}});
    } else {
      adodc1_->update({{QStringLiteral("djpzleft"), left}, {QStringLiteral("djpzup"), up}});
    }
    // Set only after the write succeeded: if it throws, the old texts stay and the next save
    // converts the edited boxes again.
    horizontalShown_ = text("Text4");
    verticalShown_ = text("Text5");
  } catch (const db::DbError& e) {
    ui::inform(QStringLiteral("打印调节未能保存：%1").arg(QString::fromUtf8(e.what())), kCaption,
               ui::Icon::Warning);
  }
  loadOffsets();
}

void Dyjsz::Command2_Click() {
  std::unique_ptr<print::Printer> printer = print::newJob(QStringLiteral("打印测试"));
  // Text1 and Text2 change only on a load, save or cancel, so millimetres typed but not yet saved
  // do not move the test print.
  if (!printer || !printTest(*printer, text("Text1"), text("Text2"), text("Text3"))) {
    QString why = printer ? printer->lastError() : QString();
    ui::inform(QStringLiteral("打印测试失败%1").arg(why.isEmpty() ? QString() : "：" + why),
               kCaption, ui::Icon::Warning);
    return;
  }
  ui::tellPrintEnded(*printer, QString(), QString::fromUtf8(kCaption));
}

void Dyjsz::Command5_Click() { unload(); }

// FormRegistry::open finds the form by this name, which the launcher table's Command27 entry uses.
LEDGER_REGISTER_FORM(Dyjsz, "dyjsz");

}  // namespace app

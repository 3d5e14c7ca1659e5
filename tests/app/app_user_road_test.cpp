// The built program as a user drives it: build/bin/ledger copied into a fresh application folder
// and started there (its application folder is its executable's folder), on the virtual X server
// with a window manager that scripts/under-x.sh provides, driven only by real input events
// (XTest mouse clicks and typed keys), never by a call into it; afterwards the files it wrote
// (its database files, the PDFs it printed into prints/, a workbook, a backup) are read and
// checked.
//
// How the user finds controls, waits and fails: support/program_user.h.
//
// The print: no printer is seen (LPDEST and PRINTER unset, CUPS asked at a socket that does not
// exist: the print service out of reach), so the program writes each print as prints/*.pdf in
// its application folder and says so in a message box.
//
// The road: customers (客户添加) and products (品名规格添加) added; a stock-in note (入库单打印)
// and a stocktaking gain (仓库盘盈) of three lines each through the catalogue picker; the
// delivery notes 送货单二 and 送货单一 and a stocktaking loss (仓库盘亏) of three lines each
// through the stock item picker; at the first line of each note its picker given Escape (which
// leaves it open: it has no cancel button), then closed by its title bar's close button and
// opened again; every line's picker confirmed with 确认选择 and opened again for the next
// line; the customer of each note clicked in its list; each note printed,
// its rows and the stock checked in mqzosjk.mdb and its PDF read back; a reprint (出库单重打)
// by the number of the first delivery note; the stock-out query (出库查询) of the customer and
// its export; a backup (数据备份), a customer added after it, a restore (数据恢复) that takes it
// away again; the program left by 退出系统 and its question.
//
// Runs on the X platform (CTest entry app_user_road_on_x_screen); elsewhere it is skipped.
#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <map>

#include <cmath>

#include "app/sjbf.h"
#include "app/sjhf.h"
#include "customers/add_customer_form.h"
#include "customers/customer_management_form.h"
#include "data/files.h"
#include "notes/delivery/ckddy.h"
#include "notes/delivery/ckpk.h"
#include "notes/delivery/stjyx2.h"
#include "notes/note_store.h"
#include "notes/print_journal.h"
#include "notes/stock_engine.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "notes/reprint/stock_reprints.h"
#include "notes/stockin/ckpy.h"
#include "notes/stockin/rkddy2.h"
#include "pickers/ckdmcxz.h"
#include "pickers/pmggxz.h"
#include "products/pmgg1.h"
#include "queries/ckcx.h"
#include "support/xlsx_sheet.h"

// Last: Xlib's macros.
#include "support/program_user.h"

namespace {

using testing_support::Places;
using testing_support::RoadFailure;
using testing_support::rowsOf;
using testing_support::XWin;

QString pdfText(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// --- what the road puts in ------------------------------------------------------------------

struct Product {
  QString hh, pm, gg, unitOption, unit, price;
};
const Product kProducts[] = {
    {"P101", "Bolt", "M8", "Option1", "个", "2.5"},
    {"P102", "Nut", "M10", "Option2", "只", "4"},
    {"P103", "Gear", "G20", "Option4", "件", "12"},
};
const QString kCustomers[] = {"Alpha Trading", "Beta Store"};
const QString kChosenCustomer = kCustomers[1];  // clicked in each note's customer list
const QString kLateCustomer = "Gamma Late";    // added after the backup, gone with the restore

// One note's road: its form, the launcher that opens it, the picker its lines open and the
// quantities typed into lines 1 to 3 (the picker's rows 1 to 3, in the order the items came).
struct NoteRoad {
  const char* launcherGroup;
  const char* launcher;
  notes::NoteKind kind;
  pickers::PickerConfig picker;
  QString table;              // ckb or rkb
  int quantity;               // each line's
  int stockChange;            // +1 stock-in, -1 stock-out
};

// --- the road ---------------------------------------------------------------------------------
class UserRoadTest : public testing_support::ProgramUserTest {
 protected:
  QStringList pdfs() const {
    return QDir(app_ + "/prints").entryList({"*.pdf"}, QDir::Files, QDir::Name);
  }
  // The PDF a print added to prints/, once it is there, with its text.
  QString newPdfText(const QStringList& before) {
    QString added;
    if (!x_.poll(
            [&] {
              for (const QString& f : pdfs())
                if (!before.contains(f)) added = f;
              return !added.isEmpty();
            },
            10))
      fail("no PDF came into prints/");
    return pdfText(app_ + "/prints/" + added);
  }

  void addCustomers(const QStringList& names);
  void addProducts();
  void pickerLine(const XWin& note, const Places& notePlaces, const NoteRoad& road, int line);
  // With `killWhileTold`, the program is killed (as a power cut would end it) while the message
  // at the end of the print is up, and the rows and the stock are checked as it left them.
  // `beforePrint`, where given, runs once the note is filled in, before its print, and says how
  // many rows it put into the note's table meanwhile (as another hand would).
  QString noteRoad(const NoteRoad& road, bool killWhileTold = false, const std::function<int()>& beforePrint = {});
  QString lastPdfText_;  // the PDF of the last note
  void reprint(const QString& number);
  void queryAndExport(int rows);
  void backupAndRestore();
  void leave();
};

void UserRoadTest::addCustomers(const QStringList& names) {
  const Places p(new customers::AddCustomerForm);
  const XWin w = open("客户设置", "Command2", p.title());
  for (const QString& name : names) {
    step("adding the customer " + name.toStdString());
    // The name and the details the form requires (area code, phone, address, province, city,
    // contact, the six digits of the postcode); the others it asks about.
    const std::pair<int, QString> boxes[] = {{0, name},      {1, "010"},     {2, "62345678"},
                                             {3, "1 Road"},  {4, "Beijing"}, {5, "Haidian"},
                                             {6, "Li Ming"}, {9, "1"},       {10, "0"},
                                             {11, "0"},      {12, "0"},      {13, "8"},
                                             {14, "0"}};
    for (const auto& [box, text] : boxes) typeInto(w, p, customers::AddCustomerForm::box(box), text);
    // Each empty detail is asked about once (Yes leaves it out) until the save goes through.
    for (int tries = 0; count("select count(*) from khb where gsmc = ?", {name}) == 0; ++tries) {
      if (tries > 25) fail("the customer was not saved after 25 presses of 保存");
      const auto known = x_.ids();
      clickOn(w, p, "Command1");
      bool saved = false;
      x_.poll(
          [&] {
            saved = count("select count(*) from khb where gsmc = ?", {name}) > 0;
            if (saved) return true;
            for (const XWin& b : x_.windows())
              if (!known.count(b.id)) return true;
            return false;
          },
          10);
      if (saved) break;
      answerUntil([] { return true; }, {"警告", "客户添加", "提示窗口", "信息提示", "提示"}, known, 10);
    }
  }
  closeForm(w, p, "Command5");
}

void UserRoadTest::addProducts() {
  const Places p(new products::Pmgg1);
  const XWin w = open("品名规格", "Command36", p.title());
  for (const Product& product : kProducts) {
    step("adding the product " + product.hh.toStdString());
    typeInto(w, p, products::Pmgg1::box(1), product.hh);
    typeInto(w, p, products::Pmgg1::box(2), product.pm);
    typeInto(w, p, products::Pmgg1::box(3), product.gg);
    chooseOption(w, p, product.unitOption);
    typeInto(w, p, products::Pmgg1::box(5), product.price);
    clickAndAnswer(w, p, "Command1",
                   [&] { return count("select count(*) from pmgg where hh = ?", {product.hh}) == 1; }, {}, 10);
  }
  closeForm(w, p, "Command2");
  const auto rows = rowsOf(mainDb(), "select hh, pm, gg, dw, dj from pmgg order by rowid");
  ASSERT_EQ(rows.size(), std::size(kProducts));
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i], QStringList({kProducts[i].hh, kProducts[i].pm, kProducts[i].gg,
                                    kProducts[i].unit, kProducts[i].price}))
        << "pmgg row " << i;
}

// One line through the picker: its button, the item of the picker's row `line` clicked, 确认选择,
// then the quantity typed. At the first line the picker is given Escape first (it stays) and
// closed by its close box, then opened again.
void UserRoadTest::pickerLine(const XWin& note, const Places& notePlaces, const NoteRoad& road,
                              int line) {
  const Places p = Places::ofTable(road.picker.controls);
  const notes::LineBoxes& boxes = road.kind.lines[size_t(line)];
  auto openPicker = [&](const std::string& why) {
    step("line " + std::to_string(line + 1) + ": opening the picker " + why);
    const auto before = x_.ids();
    clickOn(note, notePlaces, boxes.picker);
    const auto w = x_.waitNew(road.picker.caption, before, 20);
    if (!w) fail("the picker " + road.picker.caption.toStdString() + " did not come within 20 s");
    return *w;
  };
  auto gone = [&](const XWin& w, const std::string& how) {
    if (!x_.waitGone(w.id, 10)) fail("the picker did not close by " + how);
    if (!x_.waitActive(note.id, 10)) fail("the note form was not active again after the picker closed by " + how);
  };
  XWin w = openPicker("");
  if (line == 0) {
    // Escape leaves the picker open (it has no cancel button, as no form of the program has):
    // it stays the active window and goes on working.
    step("line 1: Escape on the picker");
    x_.escape();
    shot("escape");
    // What the picker shows of a click that follows Escape (a row chosen) shows that it has taken
    // the Escape before.
    const auto rowChosen = [&] {
      const QPoint at = w.client.topLeft() + p.gridRow(road.picker.handles.grid, 1, road.picker.gridCaptions);
      return clickUntil(at, [&] { return x_.isHighlighted(QRect(at - QPoint(20, 2), QSize(40, 5))); }, 10);
    };
    if (!rowChosen()) {
      if (!x_.byId(w.id)) fail("Escape closed the picker, which has no cancel button");
      fail("the picker's row 2 did not show chosen after Escape and three clicks");
    }
    if (x_.activeWindow() != w.id) fail("the picker lost the focus on Escape");
    step("line 1: the picker closed by its title bar's close button");
    clickCloseBox(w);
    gone(w, "its close button");
    w = openPicker("again after its close button");
  }
  step("line " + std::to_string(line + 1) + ": the picker's row " + std::to_string(line + 1) +
       " clicked and 确认选择");
  // The user confirms once the list shows the clicked row chosen (the boxes show its record).
  chooseRow(w, p, road.picker.handles.grid, line, road.picker.gridCaptions);
  shot("picked");
  clickOn(w, p, road.picker.handles.confirmButton);
  gone(w, "确认选择");
  step("line " + std::to_string(line + 1) + ": the quantity typed");
  typeInto(note, notePlaces, boxes.qty, QString::number(road.quantity));
}

// A note of three lines: the customer clicked in the list, each line through the picker, the
// print answered; its rows and the stock checked. The note's number.
QString UserRoadTest::noteRoad(const NoteRoad& road, bool killWhileTold, const std::function<int()>& beforePrint) {
  const notes::NoteKind& k = road.kind;
  const Places p = Places::ofTable(k.controls);
  const XWin w = open(road.launcherGroup, road.launcher, k.caption);
  int rowsBefore = count("select count(*) from " + road.table);
  std::map<QString, int> stockBefore;
  for (const auto& row : rowsOf(mainDb(), "select hh, sl from kcb")) stockBefore[row[0]] = row[1].toInt();

  step("the customer clicked in the list");
  chooseRow(w, p, k.boxes.customerGrid, 1, {"公司名称", "电话", "联系人"});
  for (int line = 0; line < 3; ++line) pickerLine(w, p, road, line);
  if (k.paymentBox) {
    step("the payment chosen");
    chooseOption(w, p, "Option3");
  }
  if (beforePrint) rowsBefore += beforePrint();
  step("printed by " + k.print.button.toStdString());
  const QStringList pdfsBefore = pdfs();
  QStringList expected{k.print.confirmTitle, "提示"};
  if (road.stockChange > 0) expected << "松石账房";
  // The print ends with the box that names the PDF.
  if (killWhileTold) {
    clickAndAnswer(w, p, k.print.button, [&] { return said("提示"); }, expected, 30, {"提示"});
    step("killed while the end of the print is told");
    kill();
  } else {
    clickAndAnswer(
        w, p, k.print.button,
        [&] { return said("提示") && count("select count(*) from " + road.table) >= rowsBefore + 3; }, expected, 30);
  }
  const QString text = newPdfText(pdfsBefore);
  lastPdfText_ = text;

  step("the rows saved");
  const auto rows = rowsOf(mainDb(),
                           "select khmc, hh, pm, gg, dw, sl, dj, je, shdzt, shdhm from " + road.table +
                               " order by rowid limit -1 offset ?",
                           {QString::number(rowsBefore)});
  if (rows.size() != 3) fail(std::to_string(rows.size()) + " rows saved in " + road.table.toStdString() + ", not 3");
  for (int i = 0; i < 3; ++i) {
    const Product& product = kProducts[i];
    const QStringList& r = rows[size_t(i)];
    // The unit price as the picker showed it: the catalogue's as typed, the inventory's as
    // its average ("0.00").
    const QStringList want{kChosenCustomer, product.hh, product.pm, product.gg, product.unit,
                           QString::number(road.quantity)};
    EXPECT_EQ(r.mid(0, 6), want) << k.formName.toStdString() << " row of line " << i + 1;
    EXPECT_EQ(r[6], road.stockChange > 0 ? product.price : QString::number(product.price.toDouble(), 'f', 2))
        << k.formName.toStdString() << " unit price of line " << i + 1;
    EXPECT_DOUBLE_EQ(r[7].toDouble(), road.quantity * product.price.toDouble())
        << k.formName.toStdString() << " amount of line " << i + 1;
    EXPECT_EQ(r[8], k.state) << k.formName.toStdString() << " state of line " << i + 1;
    EXPECT_EQ(r[9], rows[0][9]) << k.formName.toStdString() << " one number for the note";
    EXPECT_TRUE(text.contains(product.hh)) << k.formName.toStdString() << " PDF lacks " << product.hh.toStdString()
                                           << ":\n" << text.toStdString();
    EXPECT_TRUE(text.contains(product.pm)) << k.formName.toStdString() << " PDF lacks " << product.pm.toStdString();
  }
  EXPECT_TRUE(text.contains(kChosenCustomer)) << k.formName.toStdString() << " PDF lacks the customer:\n"
                                              << text.toStdString();
  step("the stock");
  for (const auto& row : rowsOf(mainDb(), "select hh, sl from kcb")) {
    const int want = stockBefore[row[0]] + road.stockChange * road.quantity;
    EXPECT_EQ(row[1].toInt(), want) << k.formName.toStdString() << " stock of " << row[0].toStdString();
  }
  EXPECT_EQ(count("select count(*) from kcb"), 3)
      << k.formName.toStdString() << " inventory rows";
  if (killWhileTold) {
    EXPECT_TRUE(text.contains(rows[0][9])) << k.formName.toStdString() << " PDF lacks the number "
                                           << rows[0][9].toStdString() << ":\n" << text.toStdString();
  } else {
    closeForm(w, p, k.boxes.exit);
  }
  return rows[0][9];
}

void UserRoadTest::reprint(const QString& number) {
  const notes::ReprintKind k = notes::Ckdcd::configuration();
  const Places p = Places::ofTable(k.controls);
  const XWin w = open("单据打印", "Command1", k.caption);
  step("the note number " + number.toStdString() + " typed and found");
  typeInto(w, p, k.handles.numberBox, number);
  // The note comes into the view: its first line's item number shows (a find that finds nothing
  // asks instead, which fails).
  const QRect firstItem = p.rect(k.lines.front().hh).translated(w.client.topLeft());
  const std::vector<char> empty = x_.pixels(firstItem);
  clickAndAnswer(w, p, k.handles.find, [&] { return x_.pixels(firstItem) != empty; }, {}, 10);
  step("reprinted");
  const QStringList before = pdfs();
  clickAndAnswer(w, p, k.handles.print, [&] { return said("提示"); }, {k.confirmTitle, "提示"}, 20);
  const QString text = newPdfText(before);
  for (const Product& product : kProducts)
    EXPECT_TRUE(text.contains(product.hh)) << "the reprint lacks " << product.hh.toStdString() << ":\n"
                                           << text.toStdString();
  EXPECT_TRUE(text.contains(kChosenCustomer)) << "the reprint lacks the customer";
  closeForm(w, p, k.handles.exit);
}

void UserRoadTest::queryAndExport(int rows) {
  const Places p(new queries::Ckcx);
  const XWin w = open("数据操作", "Command16", p.title());
  step("the customer clicked in the list");
  chooseRow(w, p, "DataGrid2", 1, {"公司名称", "地址"});
  step("查询 of the customer's notes of today");
  clickAndAnswer(w, p, "Command1", [&] { return said("提示") || said("客户查询"); }, {"提示", "客户查询"}, 20);
  if (said("客户查询")) {
    // None found: right only where the day turned after the notes were saved (a road across
    // midnight), the query asking for today's.
    const QDate today = QDate::currentDate();
    for (const QStringList& day : rowsOf(mainDb(), "select distinct rq from ckb where khmc = ?", {kChosenCustomer}))
      if (QDate::fromString(day.value(0).left(10), Qt::ISODate) == today)
        fail("出库查询 found none of the customer's notes of today, though the books hold them");
    std::cerr << "the day turned after the notes were saved: the query of today's finds none, and "
                 "nothing is exported\n";
    closeForm(w, p, "Command4");
    return;
  }
  const QString file = tmp_.path() + "/out/stockout.xlsx";
  chooseFile(w, p, "Command6", file);
  step("确认导出");
  clickAndAnswer(w, p, "Command7", [&] { return said("提示窗口"); }, {"提示窗口"}, 20);
  // A heading, then the customer's note lines as the query listed them: each with its note's
  // number, the customer, the item and the quantity.
  const auto sheet = testing_support::readXlsxSheet(file);
  const auto lines = rowsOf(mainDb(), "select shdhm, khmc, hh, sl from ckb where khmc = ? order by rowid",
                            {kChosenCustomer});
  EXPECT_EQ(int(lines.size()), rows);
  ASSERT_EQ(sheet.size(), lines.size() + 1) << "出库查询: the export's rows (a heading and one a line)";
  for (size_t i = 0; i < lines.size(); ++i)
    for (const QString& value : lines[i])
      EXPECT_TRUE(sheet[i + 1].contains(value))
          << "出库查询: the export's row " << i + 1 << " lacks " << value.toStdString() << ": "
          << sheet[i + 1].join(" | ").toStdString();
  closeForm(w, p, "Command4");
}

// Backup and restore: the file chosen through "<<", then the start button, whose end (done or
// failed) is told in a message box under the program's name.
void UserRoadTest::backupAndRestore() {
  const QString backup = tmp_.path() + "/out/mqzosjk.mdb";
  auto copyThrough = [&](const Places& p, const QString& launcher, const QString& chooser) {
    this->copyThrough(p, launcher, chooser, backup);
  };
  copyThrough(Places(new app::Sjbf), "Command7", "Command2");
  step("the backup's rows");
  EXPECT_EQ(rowsOf(backup, "select gsmc from khb order by rowid"), rowsOf(mainDb(), "select gsmc from khb order by rowid"))
      << "数据备份: the backup's customers";
  EXPECT_EQ(rowsOf(backup, "select * from ckb order by rowid"), rowsOf(mainDb(), "select * from ckb order by rowid"))
      << "数据备份: the backup's stock-out rows";

  addCustomers({kLateCustomer});
  copyThrough(Places(new app::Sjhf), "Command15", "Command1");
  step("the restored rows");
  EXPECT_EQ(rowsOf(mainDb(), "select gsmc from khb order by rowid"),
            std::vector<QStringList>({{kCustomers[0]}, {kCustomers[1]}}))
      << "数据恢复: the customers after the restore";
  EXPECT_EQ(QDir(app_).entryList({"mqzosjk-*.mdb"}, QDir::Files).size(), 1)
      << "the replaced file kept as a dated copy";
}

void UserRoadTest::leave() {
  form_ = "主窗口";
  step("退出系统");
  const auto known = x_.ids();
  // The answer ends the program: nothing is left to check then. (A click the window missed is
  // made again; one more while the question is open goes nowhere.)
  bool asked = false;
  for (int attempt = 0; attempt < 4 && !asked; ++attempt) {
    showGroup("退出系统");
    asked = x_.poll(
        [&] {
          for (const XWin& w : x_.windows())
            if (!known.count(w.id) && w.title == QString::fromUtf8(app::kCaption)) {
              if (!x_.waitActive(w.id, 10)) fail("the exit question did not take the focus");
              x_.enter();
              return true;
            }
          return false;
        },
        5);
  }
  if (!asked) fail("no exit question came within 20 s");
  if (!program_.waitForFinished(20000)) fail("the program did not end within 20 s of the exit answered");
  EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program_.exitCode(), 0);
}

TEST_F(UserRoadTest, AShopsDayThroughEveryNoteFormWithClicksAndKeys) {
  QElapsedTimer clock;
  clock.start();
  try {
    start();
    addCustomers({kCustomers[0], kCustomers[1]});
    addProducts();
    const pickers::PickerConfig catalogue = pickers::Pmggxz::configuration();
    const pickers::PickerConfig stock = pickers::StockItemPicker::configuration();
    noteRoad({"单据打印", "Command17", notes::Rkddy2::configuration(), catalogue, "rkb", 100, 1});
    noteRoad({"数据操作", "Command24", notes::Ckpy::configuration(), catalogue, "rkb", 5, 1});
    const QString delivery =
        noteRoad({"单据打印", "Command4", notes::Stjyx2::configuration(), stock, "ckb", 2, -1});
    noteRoad({"单据打印", "Command5", notes::Ckddy::configuration(), stock, "ckb", 3, -1});
    noteRoad({"数据操作", "Command25", notes::Ckpk::configuration(), stock, "ckb", 4, -1});
    reprint(delivery);
    queryAndExport(9);
    backupAndRestore();
    leave();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
  std::cerr << "the road took " << clock.elapsed() / 1000.0 << " s\n";
}

// A backup and a restore whose journal cannot be written (a folder in its place, as a full disk
// fails it): each is told as failed, and neither leaves a file behind, beside the backup or in
// the application folder.
TEST_F(UserRoadTest, ABackupAndARestoreWhoseJournalCannotBeWrittenLeaveNothingBehind) {
  // SQLite's own log and index of a live file come and go as it folds the log in: not a file
  // the backup or restore made.
  auto names = [](const std::map<QString, QByteArray>& all) {
    QStringList list;
    for (const auto& [name, bytes] : all) {
      if (!name.endsWith("-wal") && !name.endsWith("-shm")) list << name;
    }
    return list;
  };
  auto files = [](const QString& folder) {
    std::map<QString, QByteArray> all;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
      QFile f(folder + "/" + name);
      all[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    return all;
  };
  try {
    start();
    addCustomers({kCustomers[0]});
    const QString out = tmp_.path() + "/out", backup = out + "/mqzosjk.mdb";
    copyThrough(Places(new app::Sjbf), "Command7", "Command2", backup);
    addCustomers({kLateCustomer});
    struct Row {
      const char* journal;
      std::function<void()> run;
    };
    const Row rows[] = {
        // To a new name (the save dialog asks nothing): no file of it may stay.
        {"sjbf.pending", [&] { copyThrough(Places(new app::Sjbf), "Command7", "Command2", out + "/b2.mdb"); }},
        {"sjhf.pending", [&] { copyThrough(Places(new app::Sjhf), "Command15", "Command1", backup); }},
    };
    for (const Row& row : rows) {
      ASSERT_TRUE(QDir().mkpath(app_ + "/" + row.journal + "/in the way"));
      const auto inOut = files(out), inApp = files(app_);
      row.run();
      EXPECT_EQ(files(out), inOut) << row.journal << ": the backup's folder";
      // The live files may have been written since (their log folded in): by name only there.
      EXPECT_EQ(names(files(app_)), names(inApp)) << row.journal << ": the application folder";
      ASSERT_TRUE(QDir(app_ + "/" + row.journal).removeRecursively());
    }
    EXPECT_EQ(rowsOf(mainDb(), "select gsmc from khb order by rowid"),
              std::vector<QStringList>({{kCustomers[0]}, {kLateCustomer}}))
        << "the live data as it was";
    leave();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

// A delivery note printed to a PDF, and the program killed while the message that names the file
// is up, as a power cut would end it: the note is saved under the number its PDF bears and the
// stock lowered, both once; started again, the program offers the next number, and the next note
// takes it.
TEST_F(UserRoadTest, AKillWhileTheEndOfAPrintIsToldLosesNothingAndGivesNoNumberTwice) {
  try {
    start();
    addCustomers({kCustomers[0], kCustomers[1]});
    addProducts();
    // The stock to deliver from, as the shop's day above has it.
    noteRoad({"单据打印", "Command17", notes::Rkddy2::configuration(), pickers::Pmggxz::configuration(),
              "rkb", 100, 1});
    noteRoad({"数据操作", "Command24", notes::Ckpy::configuration(), pickers::Pmggxz::configuration(),
              "rkb", 5, 1});
    const NoteRoad delivery{"单据打印", "Command4", notes::Stjyx2::configuration(),
                            pickers::StockItemPicker::configuration(), "ckb", 2, -1};
    const QString killed = noteRoad(delivery, true);
    start();
    form_ = "主窗口";
    step("started again after the kill");
    EXPECT_EQ(count("select count(*) from ckb where shdhm = ?", {killed}), 3) << "the killed note's rows";
    const QString next = noteRoad(delivery);
    EXPECT_EQ(next.toLongLong(), killed.toLongLong() + 1) << "the note after the kill";
    EXPECT_EQ(count("select count(*) from ckb"), 6);
    leave();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

// The shop's files as another hand leaves them, written here through the program's own code with
// the application folder pointed at the program's (the program running or not).
class TheProgramsFiles {
 public:
  explicit TheProgramsFiles(const QString& app) {
    platform::setAppFolder(app);
    db = db::Database::open(QString::fromLatin1(data::kMainDb));
  }
  ~TheProgramsFiles() {
    db.reset();
    platform::setAppFolder(QString());
  }
  // The two customers and the three products in stock, 100 each, at the prices the road types.
  void stock() {
    for (const QString& name : kCustomers) db->exec("insert into khb (gsmc) values (?)", {name});
    for (const Product& p : kProducts) {
      const QString price = QString::number(p.price.toDouble(), 'f', 2);
      db->exec("insert into kcb (kcxtbh, hh, pm, gg, dw, sl, dj, je) values ('1', ?, ?, ?, ?, '100', ?, ?)",
               {p.hh, p.pm, p.gg, p.unit, price, 100 * p.price.toDouble()});
    }
  }
  // The record a delivery note of format two leaves when the end comes amid its print to a PDF
  // in place of a printer, the PDF there whole.
  notes::PrintRecord printedToAFile(const notes::Note& note, const QString& pdf) {
    notes::PrintRecord r;
    r.id = notes::PrintJournal::newId();
    r.setTarget({QStringLiteral("送货单"), QString::fromLatin1(data::kMainDb), QStringLiteral("ckb"),
                 QStringLiteral("shdxtbh"), QStringLiteral("stock-out")});
    r.note = note;
    r.plan = notes::stockOut().plan(*db, note, [](int) { return false; });
    r.printFile = platform::appFile(QStringLiteral("prints/") + pdf);
    QDir().mkpath(QFileInfo(r.printFile).path());
    QPdfWriter writer(r.printFile);
    QPainter painter(&writer);
    painter.drawText(100, 100, r.printedName());
    return r;
  }
  std::shared_ptr<db::Database> db;
};

// One number, one note, and a start that says what is so, on the built program:
// - 送货单二 opened offers №1; while the clerk fills the note in, another hand books a note under
//   №1. The print goes out, is booked and is shown under №2: every number names one note.
// - killed, and started again with two notes in doubt, each printed to a PDF that is there whole:
//   one under №2 whose rows differ from the booked №2 only in the date (another note: asked, and
//   booked under the next free number, №4), and one under №3 whose recorded stock names an inventory
//   row replaced since by the same item under another rowid (told and asked, then booked onto
//   the item's row as it is now). Both questions take no Enter; Alt+Y answers them.
TEST_F(UserRoadTest, ANumberTakenMeanwhileGivesWayAndTheStartBooksWhatTheNotesSay) {
  try {
    start();
    TheProgramsFiles(app_).stock();
    const NoteRoad delivery{"单据打印", "Command4", notes::Stjyx2::configuration(),
                            pickers::StockItemPicker::configuration(), "ckb", 2, -1};
    const QString number = noteRoad(delivery, false, [&] {
      step("another hand books a note under №1 while the form is open");
      TheProgramsFiles(app_).db->exec(
          "insert into ckb (shdxtbh, shdhm, khmc, hh, sl) values ('1', '1', ?, 'P102', '1')", {kLateCustomer});
      return 1;
    });
    EXPECT_EQ(number, "2") << "the number taken meanwhile given to the note";
    const auto next = [](const QString& n, int k) { return QString::number(n.toInt() + k); };
    EXPECT_EQ(count("select count(*) from ckb where shdxtbh = '1'"), 1);
    EXPECT_EQ(count("select count(*) from ckb where shdxtbh = '2' and khmc = ?", {kChosenCustomer}), 3);
    EXPECT_TRUE(lastPdfText_.contains(QRegularExpression("№[:：]?\\s*2\\b"))) << lastPdfText_.toStdString();
    kill();

    form_ = "主窗口";
    step("two notes left in doubt by the end of the program");
    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    {
      TheProgramsFiles files(app_);
      // The note just printed as its rows read back.
      const QStringList columns{"shdxtbh", "shdhm", "khmc", "rq", "dz", "fkfs", "hh", "pm",
                                "gg",      "dw",    "sl",   "dj", "je", "bz", "shr", "shdzt"};
      notes::Note other = notes::noteFromRows(
          columns, rowsOf(mainDb(), "select " + columns.join(", ") + " from ckb where shdxtbh = ? and khmc = ? order by rowid",
                          {number, kChosenCustomer}));
      if (other.lines.size() != 3) fail("the note printed is not in the books");
      other.header.date = yesterday;
      notes::Note single;
      single.header = other.header;
      single.header.systemNumber = single.header.number = next(number, 1);
      single.header.customer = kCustomers[0];
      single.lines = {other.lines[0]};
      single.lines[0].qty = "5";
      single.lines[0].amount = "12.5";
      const notes::PrintRecord replacedRow = files.printedToAFile(single, "three.pdf");
      files.db->exec("insert into kcb select * from kcb where hh = 'P101'");
      files.db->exec("delete from kcb where rowid = (select min(rowid) from kcb where hh = 'P101')");
      const notes::PrintRecord otherDate = files.printedToAFile(other, "two.pdf");
      ASSERT_EQ(notes::PrintJournal::put(otherDate), "");
      ASSERT_EQ(notes::PrintJournal::put(replacedRow), "");
    }
    const auto before = x_.ids();
    start(true);
    step("the start's questions answered");
    auto known = before;
    known.insert(main_.id);
    const QStringList seen = answerUntil(
        [&] { return said(QString::fromUtf8(app::kCaption)); },
        {"打印结果不明", "库存和打印时不一样", QString::fromUtf8(app::kCaption)}, known, 60);
    if (const auto main = x_.byId(main_.id)) placeMainWindow(*main);
    EXPECT_EQ(seen, QStringList({"打印结果不明", "库存和打印时不一样", QString::fromUtf8(app::kCaption)}));
    // №2 in doubt went under the next free number past №3 in doubt: №4.
    EXPECT_EQ(count("select count(*) from ckb where shdxtbh = ? and rq = ?", {next(number, 2), yesterday}), 3);
    EXPECT_EQ(count("select count(*) from ckb where shdxtbh = ? and khmc = ?", {next(number, 1), kCustomers[0]}), 1);
    EXPECT_EQ(count("select count(*) from ckb where shdxtbh = ? and khmc = ?", {number, kChosenCustomer}), 3);
    const auto stock = rowsOf(mainDb(), "select hh, sl from kcb order by hh");
    EXPECT_EQ(stock, std::vector<QStringList>({{"P101", "91"}, {"P102", "96"}, {"P103", "96"}}));
    leave();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

// Note numbers past what the program counts exactly (16 digits and more, beyond a double), on the
// built program's 送货单二:
// - typed into the number box, the print is refused at once, saying why and what to type, with
//   the number still typed, nothing printed and nothing booked;
// - where another hand books №1 and a note numbered past counting after it while the form shows
//   №1, the print's search for the next free number ends and says why, the window answering on.
TEST_F(UserRoadTest, ANumberPastExactCountingIsRefusedAndTheWindowAnswersOn) {
  try {
    start();
    TheProgramsFiles(app_).stock();
    const NoteRoad delivery{"单据打印", "Command4", notes::Stjyx2::configuration(),
                            pickers::StockItemPicker::configuration(), "ckb", 2, -1};
    const notes::NoteKind& k = delivery.kind;
    const Places p = Places::ofTable(k.controls);
    const XWin w = open(delivery.launcherGroup, delivery.launcher, k.caption);
    step("the customer clicked in the list");
    chooseRow(w, p, k.boxes.customerGrid, 1, {"公司名称", "电话", "联系人"});
    pickerLine(w, p, delivery, 0);
    step("the payment chosen");
    chooseOption(w, p, "Option3");
    // The refusal is left up to be seen (and shot), then answered with Enter.
    const auto refused = [&](const std::string& what) {
      step(what);
      clickAndAnswer(w, p, k.print.button, [&] { return said("信息提示"); }, {k.print.confirmTitle, "信息提示"}, 30,
                     {"信息提示"});
      shot(QString::fromStdString(what));
      std::optional<XWin> box;
      for (const XWin& x : x_.windows()) {
        if (x.title == "信息提示") box = x;
      }
      if (!box) fail("the refusal's box is not on the screen");
      x_.enter();
      if (!x_.waitGone(box->id, 10)) fail("the refusal's box did not go on Enter");
      if (!x_.waitActive(w.id, 10)) fail("the note form was not active again after the refusal");
    };
    for (const QString typed : {QString("1e999"), QString("1000000000000000")}) {
      step("the number " + typed.toStdString() + " typed");
      typeInto(w, p, k.boxes.number, QString());
      x_.key(XK_a, false, true);
      x_.type(typed);
      refused("printed-under-" + typed.toStdString());
      EXPECT_EQ(count("select count(*) from ckb"), 0);
      EXPECT_TRUE(pdfs().isEmpty()) << pdfs().join(", ").toStdString();
    }
    step("another hand books №1 and a note numbered past counting after it");
    TheProgramsFiles(app_).db->exec(
        "insert into ckb (shdxtbh, shdhm, khmc, hh, sl) values ('1', '1', ?, 'P102', '1'), "
        "('1000000000000000', '1000000000000000', ?, 'P102', '1')",
        {kLateCustomer, kLateCustomer});
    typeInto(w, p, k.boxes.number, QString());
    x_.key(XK_a, false, true);
    x_.type("1");
    refused("printed-with-no-free-number");
    EXPECT_EQ(count("select count(*) from ckb"), 2);
    EXPECT_TRUE(pdfs().isEmpty()) << pdfs().join(", ").toStdString();
    EXPECT_EQ(count("select count(*) from kcb where sl <> '100'"), 0) << "the stock changed";
    closeForm(w, p, k.boxes.exit);
    leave();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

// A delete backed out from the keyboard: on "是否确定删除当前客户?" Enter, Esc, the close box and
// Space (取消 keeping the focus through Tab and the arrows) answer 取消 once the first second is
// over, and delete nothing; letters and Alt with a letter answer nothing; only a click on 确定
// deletes.
TEST_F(UserRoadTest, ADeleteIsBackedOutFromTheKeyboardAndTakesOnlyAClick) {
  try {
    start();
    TheProgramsFiles(app_).stock();
    const Places p(new customers::CustomerManagementForm);
    const XWin w = open("客户设置", "Command3", p.title());
    chooseRow(w, p, "DataGrid1", 1, {"公司名称"});
    const QString title = "客户管理,信息提示";
    const auto ask = [&](const std::string& how) {
      step("删除 clicked, to be answered by " + how);
      const auto known = x_.ids();
      clickOn(w, p, "Command2");
      const auto box = x_.waitNew(title, known, 20);
      if (!box) fail("the question did not come");
      std::this_thread::sleep_for(std::chrono::milliseconds(1300));  // its first second over
      return *box;
    };
    const auto customers = [&] { return count("select count(*) from khb"); };
    struct Way {
      const char* how;
      std::function<void(const XWin&)> act;
    };
    const Way ways[] = {
        {"Enter", [&](const XWin&) { x_.enter(); }},
        {"Esc", [&](const XWin&) { x_.escape(); }},
        {"the close box",
         [&](const XWin& box) {
           const int bar = box.client.top() - box.frame.top();
           x_.click(QPoint(box.frame.right() - bar / 2 - 2, box.frame.top() + bar / 2));
         }},
        {"Tab, the arrows, then Space",
         [&](const XWin&) {
           for (unsigned long k : {XK_Tab, XK_Right, XK_Left, XK_Tab}) x_.key(k);
           x_.key(XK_space);
         }},
    };
    for (const Way& way : ways) {
      const XWin box = ask(way.how);
      way.act(box);
      if (!x_.waitGone(box.id, 5)) fail(std::string("the question stayed up after ") + way.how);
      EXPECT_EQ(customers(), 2) << way.how << " deleted";
    }
    const XWin box = ask("letters and Alt with a letter, then a click on 确定");
    for (unsigned long k : {XK_y, XK_o, XK_d}) x_.key(k);
    for (unsigned long k : {XK_y, XK_o, XK_d}) x_.key(k, false, false, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!x_.byId(box.id)) fail("a letter answered the question");
    EXPECT_EQ(customers(), 2);
    // Where 确定 stands: as the same question lays it out here, from the box's lower right corner
    // (its buttons keep to the right whatever its width).
    QMessageBox same(QMessageBox::Question, title, "是否确定删除当前客户?", QMessageBox::Ok | QMessageBox::Cancel);
    same.button(QMessageBox::Ok)->setText("确定");
    same.button(QMessageBox::Cancel)->setText("取消");
    same.setAttribute(Qt::WA_DontShowOnScreen);
    same.show();
    const QPoint fromCorner = QPoint(same.width(), same.height()) -
                              same.button(QMessageBox::Ok)->geometry().center() -
                              same.button(QMessageBox::Ok)->parentWidget()->mapTo(&same, QPoint(0, 0));
    same.hide();
    x_.click(box.client.topLeft() + QPoint(box.client.width(), box.client.height()) - fromCorner);
    if (!x_.waitGone(box.id, 5)) fail("a click on 确定 left the question up");
    if (!x_.poll([&] { return customers() == 1; }, 10)) fail("a click on 确定 deleted nothing");
    closeForm(w, p, "Command5");
    leave();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

// What the clerk is to do to a paper is said until it is seen, on the built program: a note №1 in
// doubt, printed to a PDF that is there whole, and №1 in the books another note. The start asks;
// Alt+Y books it under №2 and tells the clerk to change the paper's number. Killed while that is
// on the screen, the next start says it again; closed, it is not kept any longer.
TEST_F(UserRoadTest, TheNumberToChangeOnAPaperIsSaidAgainAfterAKillUntilItIsSeen) {
  try {
    const QString caption = QString::fromUtf8(app::kCaption);
    const auto instructions = [&] {
      TheProgramsFiles files(app_);
      QStringList texts;
      for (const notes::PaperNotice& n : notes::PrintJournal::notices()) texts << n.text;
      return texts;
    };
    {
      TheProgramsFiles files(app_);
      files.stock();
      files.db->exec("insert into ckb (shdxtbh, shdhm, khmc, hh, sl) values ('1', '1', ?, 'P102', '1')", {kLateCustomer});
      notes::Note note;
      note.header.systemNumber = note.header.number = "1";
      note.header.customer = kChosenCustomer;
      note.header.date = QDate::currentDate().toString("yyyy-MM-dd");
      note.header.state = QStringLiteral("已打印");
      notes::NoteLine line;
      line.hh = "P101";
      line.nameAndSpecification = line.hiddenName = "Bolt";
      line.hiddenSpecification = "M8";
      line.unit = "个";
      line.qty = "4";
      line.price = "2.5";
      line.amount = "10";
      note.lines.push_back(line);
      ASSERT_EQ(notes::PrintJournal::put(files.printedToAFile(note, "one.pdf")), "");
    }
    step("the start asks about №1 in doubt, №1 in the books another note");
    auto before = x_.ids();
    start(true);
    auto known = before;
    known.insert(main_.id);
    QStringList seen = answerUntil([&] { return said(caption); }, {"打印结果不明", caption}, known, 60, {caption});
    EXPECT_EQ(seen, QStringList({"打印结果不明", caption}));
    EXPECT_EQ(count("select count(*) from ckb where shdxtbh = '2' and khmc = ?", {kChosenCustomer}), 1);
    shot("renumbered-told");
    const QStringList kept = instructions();
    ASSERT_EQ(kept.size(), 1) << "nothing kept while the message is up";
    EXPECT_TRUE(kept.front().contains("请把打印出来的那张单上的单号改为 №2。")) << kept.front().toStdString();
    step("killed while the number to change is on the screen");
    kill();

    step("started again: said again");
    before = x_.ids();
    start(true);
    known = before;
    known.insert(main_.id);
    seen = answerUntil([&] { return said(caption); }, {caption}, known, 60, {caption});
    EXPECT_EQ(seen, QStringList({caption}));
    shot("said-again");
    // Kept until it is closed.
    EXPECT_EQ(instructions(), kept);
    step("the message closed");
    const auto box = x_.waitNew(caption, known, 5);
    if (!box) fail("the message is not on the screen");
    x_.enter();
    if (!x_.waitGone(box->id, 10)) fail("Enter left the message up");
    if (!x_.poll([&] { return instructions().isEmpty(); }, 10)) fail("still kept after it was seen");
    EXPECT_EQ(count("select count(*) from ckb where shdxtbh = '2' and khmc = ?", {kChosenCustomer}), 1);
    if (const auto main = x_.byId(main_.id)) placeMainWindow(*main);
    leave();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

}  // namespace

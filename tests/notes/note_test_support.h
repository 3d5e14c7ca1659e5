#pragma once
// Shared set-up of the note form tests (header only: each test file is its own program): a seeded
// main database, scripted prompts, the print jobs kept, and small drivers for buttons and either
// picker.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QVariantList>
#include <array>
#include <memory>

#include "notes/note.h"
#include "notes/print_journal.h"
#include "pickers/ckdmcxz.h"
#include "pickers/picker.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/print/printer.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/print_jobs.h"
#include "support/test_support.h"
#include "data/files.h"

namespace note_testing {

struct Item {
  const char* hh;
  const char* pm;
  const char* gg;
  const char* dw;
  const char* sl;
  const char* dj;
  const char* bz;
  const char* kczjm;
};

// A test of a form over its own files: an empty application folder, scripted prompts and the
// print jobs kept; every form unloaded at the end.
class FormOverOwnFilesTest : public testing_support::AppFolderTest {
 protected:
  void TearDown() override {
    ui::FormHost::unloadAll();
    testing_support::settle();
    AppFolderTest::TearDown();
  }
  ui::ScriptedPrompts prompts_;
  testing_support::PrintJobs jobs_;
};

class NoteFormTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The form of class F, loaded and shown beside (not modally), active.
  template <class F>
  F& shown() {
    F& f = ui::form<F>();
    f.show();
    f.activateWindow();
    return f;
  }
  // Whether the next print jobs fail when their document ends; with `mayHavePrinted`, they fail
  // as a job the print service could not confirm (the printer may print it), saying that.
  void failPrints(bool fail, const QString& mayHavePrinted = {}) { jobs_.failFromNow(fail, mayHavePrinted); }
  // The last print job (an empty one when nothing was printed).
  print::RecordingPrinter& lastJob() { return jobs_.last(); }
  void addItem(const Item& item);
  // Five products of the catalogue pmgg: A01 螺丝 M6 个 0.6 常用, N9 铜线 2.5 米 12.5 新品, B7 垫片
  // Φ8 片 0.2, 012 扳手 12寸 把 40, C3 胶带 (no specification) 卷 "暂无" 宽.
  void addCatalogue();
  void addCustomer(const QString& name, const QString& initials, const QString& address = {});
  // A catalogue product: item number, name, specification, unit, unit price, remark, initials.
  void addProduct(const std::array<const char*, 7>& product);
  // The rows of a query as texts.
  std::vector<QStringList> rows(const QString& sql, const QVariantList& params = {});
  QString scalar(const QString& sql, const QVariantList& params = {});
  QString stockOf(const QString& hh) { return scalar("select sl from kcb where hh = ?", {hh}); }
  int count(const QString& table) { return scalar("select count(*) from " + table).toInt(); }
  std::vector<QString> printedTexts() { return lastJob().texts(); }
  // How many messages tell that printer `queue` canceled the print of 送货单 №`number`, naming
  // 重打: waited for up to a minute, the window's events running (a job follower tells it).
  int toldCanceled(const QString& queue, const QString& number);
  // The inventory and the note rows, which a refused or failed note must leave as they were.
  struct Snapshot {
    std::vector<QStringList> stock, notes;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    return {rows("select * from kcb order by rowid"), rows("select * from ckb order by rowid")};
  }

  std::shared_ptr<db::Database> db_;
  ui::ScriptedPrompts prompts_;
  testing_support::PrintJobs jobs_;
};

inline void NoteFormTest::SetUp() {
  AppFolderTest::SetUp();
  db_ = db::Database::open(data::kMainDb);
  db_->exec("update bssz set gsmc = ?, lxr = ? where rowid = (select min(rowid) from bssz)",
            {"青禾商贸", "张三"});
  addCustomer("星河五金", "XHWJ", "河西路1号");
  addCustomer("青禾电器", "QHDQ", "青年路2号");
  addCustomer("青山建材", "QSJC", "山前街3号");
  const Item items[] = {
      {"A01", "螺丝", "M6", "个", "100", "0.5", "常用", "LS"},
      {"A02", "螺母", "M6", "个", "50", "0.3", "", "LM"},
      {"B7", "垫片", "Φ8", "片", "20", "0.1", "薄", "DP"},
      {"012", "扳手", "12寸", "把", "5", "35", "", "BS"},
      {"12", "钳子", "8寸", "把", "3", "28", "", "QZ"},
      {"C3", "胶带", "", "卷", "10", "4.5", "", "JD"},
  };
  for (const Item& item : items) addItem(item);
  db_->exec("insert into ckb (shdxtbh, shdhm, khmc) values ('35', '35', '旧客户')");
}

inline void NoteFormTest::TearDown() {
  ui::FormHost::unloadAll();
  testing_support::settle();
  db_.reset();
  AppFolderTest::TearDown();
}

inline int NoteFormTest::toldCanceled(const QString& queue, const QString& number) {
  const QString canceled = QStringLiteral("打印机 %1 取消了送货单 №%2的打印内容").arg(queue, number);
  const auto told = [&] {
    int n = 0;
    for (const QString& m : prompts_.messages()) n += m.contains(canceled) && m.contains(QStringLiteral("用重打再打印"));
    return n;
  };
  QElapsedTimer waited;
  waited.start();
  while (!told() && waited.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return told();
}

inline void NoteFormTest::addItem(const Item& i) {
  db_->exec(
      "insert into kcb (kcxtbh, hh, pm, gg, dw, sl, dj, je, bz, kczjm) "
      "values ('1', ?, ?, ?, ?, ?, ?, 0, ?, ?)",
      {QString::fromUtf8(i.hh), QString::fromUtf8(i.pm), QString::fromUtf8(i.gg),
       QString::fromUtf8(i.dw), QString::fromUtf8(i.sl), QString::fromUtf8(i.dj),
       QString::fromUtf8(i.bz), QString::fromUtf8(i.kczjm)});
}

inline void NoteFormTest::addCatalogue() {
  addProduct({"A01", "螺丝", "M6", "个", "0.6", "常用", "LS"});
  addProduct({"N9", "铜线", "2.5", "米", "12.5", "新品", "TX"});
  addProduct({"B7", "垫片", "Φ8", "片", "0.2", "", "DP"});
  addProduct({"012", "扳手", "12寸", "把", "40", "", "BS"});
  addProduct({"C3", "胶带", "", "卷", "暂无", "宽", "JD"});
}

inline void NoteFormTest::addCustomer(const QString& name, const QString& initials,
                                      const QString& address) {
  db_->exec("insert into khb (gsmc, dzh, lxr, gsmczmjc) values (?, ?, '李四', ?)",
            {name, address, initials});
}

inline void NoteFormTest::addProduct(const std::array<const char*, 7>& p) {
  const QString serial = QString::number(count("pmgg") + 1);
  db_->exec(
      "insert into pmgg (pmggbh, hh, pm, gg, dw, dj, bz, lrr, lrsj, pmzjm) "
      "values (?, ?, ?, ?, ?, ?, ?, '张三', '2024-01-01', ?)",
      {serial, QString::fromUtf8(p[0]), QString::fromUtf8(p[1]), QString::fromUtf8(p[2]),
       QString::fromUtf8(p[3]), QString::fromUtf8(p[4]), QString::fromUtf8(p[5]),
       QString::fromUtf8(p[6])});
}

inline std::vector<QStringList> NoteFormTest::rows(const QString& sql, const QVariantList& params) {
  std::vector<QStringList> result;
  db::Statement s(*db_, sql, params);
  while (s.step()) {
    QStringList row;
    for (int i = 0; i < s.columnCount(); ++i) row << s.text(i);
    result.push_back(row);
  }
  return result;
}

inline QString NoteFormTest::scalar(const QString& sql, const QVariantList& params) {
  return db_->scalar(sql, params).toString();
}

inline void click(ui::Form& form, const QString& name) {
  auto* button = form.ctl<QAbstractButton>(name);
  ASSERT_NE(button, nullptr) << name.toStdString();
  button->click();
}

// Line 1 of a standard note typed by hand, as it passes every check: A01 螺丝M6, 2 个 at 0.5.
inline void typeFirstLine(ui::Form& f) {
  f.setText("Text6", "A01");
  f.setText("Text8", "螺丝M6");
  f.setText("Text67", "个");
  f.setText("Text9", "2");
  f.setText("Text10", "0.5");
}

// A note as the note forms save one, dated 2024-03-01, its number in both number columns, for a
// test to write through the note store; each line as its texts (item number, name,
// specification, unit, quantity, unit price, amount, remark).
inline notes::Note savedNote(const QString& number, const QString& customer, const QString& maker,
                             const std::vector<QStringList>& lines,
                             const QString& state = QStringLiteral("已打印")) {
  notes::Note note;
  note.header.systemNumber = number;
  note.header.number = number;
  note.header.customer = customer;
  note.header.date = QStringLiteral("2024-03-01");
  note.header.maker = maker;
  note.header.state = state;
  for (const QStringList& l : lines) {
    notes::NoteLine line;
    line.hh = l.value(0);
    line.hiddenName = l.value(1);
    line.hiddenSpecification = l.value(2);
    line.nameAndSpecification = line.hiddenName + line.hiddenSpecification;
    line.unit = l.value(3);
    line.qty = l.value(4);
    line.price = l.value(5);
    line.amount = l.value(6);
    line.remark = l.value(7);
    note.lines.push_back(line);
  }
  return note;
}

// A saved note row as its 34 texts: `head` the number, number field, customer and date, then the
// payment column, the line's eight columns (item number to remark), the maker and the state; the
// spare columns hold their own names.
inline QStringList savedRow(const QStringList& head, const QString& payment,
                            const QStringList& line, const QString& maker,
                            const QString& state = QStringLiteral("已打印")) {
  QStringList row = head;
  row << "dz" << "shch" << payment << "lxr" << "hthm" << "shfs" << "lxdh";
  row += line;
  row << "cbj" << "ys" << "zk" << maker << state;
  for (int i = 1; i <= 10; ++i) row << QString("by%1").arg(i);
  return row;
}

// A note form of the seeded database as it opens (the first customer, the own company and its
// contact, number 36 proposed, today's date), then its customer found by name (" 青 ") and by
// initials typed in lower case ("qs").
inline void openedAndFoundTheCustomer(ui::Form& f) {
  EXPECT_EQ(f.text("Text3"), "星河五金");
  EXPECT_EQ(f.text("Text25"), "青禾商贸");
  EXPECT_EQ(f.text("Text103"), "张三");
  EXPECT_EQ(f.text("Text42"), "36");
  EXPECT_EQ(f.text("Text49"), "36");
  EXPECT_EQ(f.text("Text32"), QDate::currentDate().toString("yyyy-MM-dd"));
  f.setText("Text29", " 青 ");
  click(f, "Command5");
  EXPECT_EQ(f.text("Text3"), "青禾电器");
  f.setText("Text29", "qs");
  click(f, "Command8");
  EXPECT_EQ(f.text("Text3"), "青山建材");
}

// Makes the picker's current record the row of its list with this item number (either picker).
inline void chooseItem(pickers::Picker& picker, const QString& hh) {
  db::DataSource& list = picker.list();
  list.moveFirst();
  while (!list.eof() && list.field("hh") != hh) list.moveNext();
  ASSERT_FALSE(list.eof()) << hh.toStdString();
  picker.ShowCurrentRecord();
}

// Clicks a calling form's picker button, chooses the item and confirms it in picker P (the stock
// item picker unless named).
template <class P = pickers::StockItemPicker>
inline void pickInto(ui::Form& caller, const QString& button, const QString& hh) {
  testing_support::whenShown<P>([hh](P& p) {
    chooseItem(p, hh);
    click(p, "Command1");
  });
  click(caller, button);
}

// On a delivery note form of format two (`Text29` the customer search, `Command1` line 1's
// picker): 12 × A01 for the customer found by "星河", paid in cash, printed (its question answered
// as the prompts say). The note's number.
inline QString printTwelveOfA01(ui::Form& form) {
  form.setText("Text29", "星河");
  click(form, "Command5");
  pickInto(form, "Command1", "A01");
  form.setText("Text9", "12");
  click(form, "Option3");
  const QString number = form.text("Text42");
  click(form, "Command16");
  return number;
}

// The record a delivery note form of format two writes before its print of `note`.
inline notes::PrintRecord deliveryRecord(const notes::Note& note, const notes::StockPlan& plan) {
  notes::PrintRecord r;
  r.id = notes::PrintJournal::newId();
  r.noteName = QStringLiteral("送货单");
  r.file = QString::fromLatin1(data::kMainDb);
  r.table = QStringLiteral("ckb");
  r.numberColumn = QStringLiteral("shdxtbh");
  r.engine = QStringLiteral("stock-out");
  r.note = note;
  r.plan = plan;
  return r;
}

}  // namespace note_testing

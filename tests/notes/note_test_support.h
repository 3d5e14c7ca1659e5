#pragma once
// Shared set-up of the note form tests (header only: each test file is its own program): a seeded
// main database, scripted prompts, a recording printer that the test keeps, and small drivers for
// buttons and the stock item picker.
#include <QAbstractButton>
#include <QVariantList>
#include <memory>

#include "notes/delivery/ckdmcxz.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/print/printer.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"

namespace note_testing {

// Hands every print job to one recording printer that outlives the job.
class KeptPrinter : public print::Printer {
 public:
  explicit KeptPrinter(print::RecordingPrinter& r) : r_(r) {}
  void setCurrentX(double t) override { r_.setCurrentX(t); }
  void setCurrentY(double t) override { r_.setCurrentY(t); }
  double currentX() const override { return r_.currentX(); }
  double currentY() const override { return r_.currentY(); }
  void setFontSize(double p) override { r_.setFontSize(p); }
  double fontSize() const override { return r_.fontSize(); }
  void setBold(bool b) override { r_.setBold(b); }
  bool bold() const override { return r_.bold(); }
  void print(const QString& text) override { r_.print(text); }
  void line(double x1, double y1, double x2, double y2) override { r_.line(x1, y1, x2, y2); }
  void newPage() override { r_.newPage(); }
  bool endDoc() override { return r_.endDoc(); }
  bool failed() const override { return r_.failed(); }
  QString lastError() const override { return r_.lastError(); }

 private:
  print::RecordingPrinter& r_;
};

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
  // Whether the next print jobs fail when their document ends.
  void failPrints(bool fail) { failPrints_ = fail; }
  // The last print job (an empty one when nothing was printed).
  print::RecordingPrinter& lastJob() { return jobs_.empty() ? none_ : *jobs_.back(); }
  void addItem(const Item& item);
  void addCustomer(const QString& name, const QString& initials, const QString& address = {});
  // The rows of a query as texts.
  std::vector<QStringList> rows(const QString& sql, const QVariantList& params = {});
  QString scalar(const QString& sql, const QVariantList& params = {});
  QString stockOf(const QString& hh) { return scalar("select sl from kcb where hh = ?", {hh}); }
  int count(const QString& table) { return scalar("select count(*) from " + table).toInt(); }
  std::vector<QString> printedTexts() { return lastJob().texts(); }

  std::shared_ptr<db::Database> db_;
  ui::ScriptedPrompts prompts_;
  std::vector<std::unique_ptr<print::RecordingPrinter>> jobs_;
  print::RecordingPrinter none_;
  bool failPrints_ = false;
};

inline void NoteFormTest::SetUp() {
  AppFolderTest::SetUp();
  print::setPrinterFactory([this](const QString&) {
    jobs_.push_back(std::make_unique<print::RecordingPrinter>());
    jobs_.back()->failOnEndDoc = failPrints_;
    return std::make_unique<KeptPrinter>(*jobs_.back());
  });
  db_ = db::Database::open(db::kMainDb);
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
  print::setPrinterFactory(nullptr);
  db_.reset();
  AppFolderTest::TearDown();
}

inline void NoteFormTest::addItem(const Item& i) {
  db_->exec(
      "insert into kcb (kcxtbh, hh, pm, gg, dw, sl, dj, je, bz, kczjm) "
      "values ('1', ?, ?, ?, ?, ?, ?, 0, ?, ?)",
      {QString::fromUtf8(i.hh), QString::fromUtf8(i.pm), QString::fromUtf8(i.gg),
       QString::fromUtf8(i.dw), QString::fromUtf8(i.sl), QString::fromUtf8(i.dj),
       QString::fromUtf8(i.bz), QString::fromUtf8(i.kczjm)});
}

inline void NoteFormTest::addCustomer(const QString& name, const QString& initials,
                                      const QString& address) {
  db_->exec("insert into khb (gsmc, dzh, lxr, gsmczmjc) values (?, ?, '李四', ?)",
            {name, address, initials});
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

// Makes the picker's current record the inventory row with this item number.
inline void chooseItem(notes::StockItemPicker& picker, const QString& hh) {
  db::DataSource& list = picker.list();
  list.moveFirst();
  while (!list.eof() && list.field("hh") != hh) list.moveNext();
  ASSERT_FALSE(list.eof()) << hh.toStdString();
  picker.ShowCurrentRecord();
}

// Clicks a calling form's picker button, chooses the item and confirms it in the picker.
inline void pickInto(ui::Form& caller, const QString& button, const QString& hh) {
  testing_support::whenShown<notes::StockItemPicker>([hh](notes::StockItemPicker& p) {
    chooseItem(p, hh);
    click(p, "Command1");
  });
  click(caller, button);
}

}  // namespace note_testing

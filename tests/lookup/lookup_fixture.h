#pragma once
// The lookup forms' tests: a fresh tjyxsjk.mdb (and bnuwsjk.mdb) in the test's own application
// folder, notes of shb and lines of shdmx written as the tests need them, the prompts answered
// from a script, every print job kept. Header only.
#include <QAbstractButton>
#include <QDate>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <memory>
#include <vector>

#include "data/files.h"
#include "platform/db/database.h"
#include "platform/ini/inifile.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/print_jobs.h"
#include "support/test_support.h"

namespace lookup_testing {

inline const QString kToday = QDate::currentDate().toString("yyyy-MM-dd");

// A note of shb: number, customer, date, state, and its first two item rows; the other columns
// as `fill` sets them.
struct ShbNote {
  QString number, customer, date, state = QStringLiteral("已打印");
  QString total = QStringLiteral("3");
  QString maker = QStringLiteral("张三");
};

class LookupTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    db_ = db::Database::open(QString::fromLatin1(data::kSecondDb));
    db_->exec("update bssz set gsmc = '青禾电器', dzh = '青禾路1号', dh = '010-1', chzh = '010-2' "
              "where rowid = (select min(rowid) from bssz)");
    db_->exec("update bssz set gsmc = 'Qinghe' where rowid = (select max(rowid) from bssz)");
  }
  void TearDown() override {
    ui::FormHost::unloadAll();
    testing_support::settle();
    db_.reset();
    AppFolderTest::TearDown();
  }
  // Adds a note of shb with every item column set: item row k of note N holds "N-k" texts in
  // rows 1 and 2 and empty texts in rows 3 to 7.
  void addNote(const ShbNote& n) {
    QStringList columns{"shdhm", "khmc", "dz", "rq", "jedx", "hj", "ly1", "ly2", "ly3", "shrqm", "shdzt"};
    QVariantList values{n.number, n.customer, n.customer + "地址", n.date, "叁元整", n.total,
                        "注1" + n.number, "注2", "注3", n.maker, n.state};
    for (int k = 1; k <= 7; ++k) {
      for (const char* stem : {"hh", "pmgg", "dw", "sl", "dj", "je", "bz"}) {
        columns << QString("%1%2").arg(stem).arg(k);
        values << (k <= 2 ? QVariant(QString("%1%2-%3").arg(stem, n.number).arg(k)) : QVariant(QString()));
      }
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << "?";
    db_->exec(QString("insert into shb (%1) values (%2)").arg(columns.join(","), marks.join(",")), values);
  }
  QString scalar(const QString& sql, const QVariantList& params = {}) {
    return db_->scalar(sql, params).toString();
  }
  QStringList column(const QString& sql) {
    QStringList out;
    db::Statement s(*db_, sql);
    while (s.step()) out << s.text(0);
    return out;
  }
  void setting(const QString& key, const QString& value) {
    ASSERT_TRUE(ini::write("peruvix.ini", "Myapp", key, value));
  }
  template <class F>
  F& shown() {
    F& f = ui::form<F>();
    f.show();
    f.activateWindow();
    return f;
  }

  std::shared_ptr<db::Database> db_;
  ui::ScriptedPrompts prompts_;
  testing_support::PrintJobs jobs_;
};

inline void click(ui::Form& form, const QString& name) {
  auto* button = form.ctl<QAbstractButton>(name);
  ASSERT_NE(button, nullptr) << name.toStdString();
  button->click();
}

// Clicks row `row` of a grid as a user does.
inline void clickRow(ui::Form& form, const QString& grid, int row) {
  auto* view = form.ctl<QTableView>(grid);
  ASSERT_NE(view, nullptr);
  view->show();
  const QModelIndex index = view->model()->index(row, 0);
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

inline int gridRows(ui::Form& form, const QString& grid) {
  return form.ctl<QTableView>(grid)->model()->rowCount();
}

inline QString gridText(ui::Form& form, const QString& grid, int row, int col) {
  auto* model = form.ctl<QTableView>(grid)->model();
  return model->data(model->index(row, col)).toString();
}

}  // namespace lookup_testing

#pragma once
// A test over the main database file: a fresh one in the test's own application folder, rows
// read back by SQL, and every form unloaded after the test. Header only.
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/db/database.h"
#include "platform/ui/form.h"
#include "support/form_driver.h"
#include "support/test_support.h"
#include "data/files.h"

namespace testing_support {

class MainDbTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    db_ = db::Database::open(QString::fromLatin1(data::kMainDb));
  }
  void TearDown() override {
    ui::FormHost::unloadAll();
    settle();
    db_.reset();
    AppFolderTest::TearDown();
  }
  // Every row of `table` in rowid order, each as its column texts (NULL as "<null>").
  std::vector<QStringList> tableRows(const QString& table) {
    std::vector<QStringList> out;
    db::Statement s(*db_, QStringLiteral("select * from %1 order by rowid").arg(table));
    while (s.step()) {
      QStringList r;
      for (int i = 0; i < s.columnCount(); ++i)
        r << (s.isNull(i) ? QStringLiteral("<null>") : s.text(i));
      out.push_back(r);
    }
    return out;
  }

  std::shared_ptr<db::Database> db_;
};

}  // namespace testing_support

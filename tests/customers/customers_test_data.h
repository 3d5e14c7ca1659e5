#pragma once
// Customers for the tests of the customer forms: rows put straight into khb of the main
// database file of the test's application folder, and read back by name.
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>

#include "customers/customer.h"
#include "platform/db/database.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "shared/pinyin.h"
#include "support/form_driver.h"
#include "support/test_support.h"
#include "data/files.h"

namespace customers_test {

// A complete customer (every field filled) named `name`.
inline QStringList customer(const QString& name, const QString& lxr = QStringLiteral("张三"),
                            const QString& dh = QStringLiteral("88886666")) {
  return {name,
          "0755",
          dh,
          "深圳市南山区",
          "广东",
          "深圳",
          lxr,
          "88886667",
          "13800138000",
          "5",
          "1",
          "8",
          "0",
          "0",
          "0",
          "a@b.cn",
          "备注",
          "中国",
          pinyin::initials(name)};
}

inline void addCustomer(const QStringList& values) {
  auto database = db::Database::open(data::kMainDb);
  QVariantList params;
  for (int i = 0; i < customers::kColumnCount; ++i)
    params << (i < values.size() ? QVariant(values[i]) : QVariant());
  database->exec(QStringLiteral("insert into khb values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 params);
}

// The stored row of the customer named `name` (19 texts), empty when there is none.
inline QStringList storedRow(const QString& name) {
  auto database = db::Database::open(data::kMainDb);
  db::Statement statement(*database, QStringLiteral("select * from khb where gsmc = ?"), {name});
  QStringList row;
  if (statement.step()) {
    for (int i = 0; i < statement.columnCount(); ++i) row << statement.text(i);
  }
  return row;
}

inline int customerCount() {
  auto database = db::Database::open(data::kMainDb);
  return database->scalar(QStringLiteral("select count(*) from khb")).toInt();
}

// A file of the tests' fixtures folder.
inline QString fixture(const QString& name) {
  return QStringLiteral(LEDGER_TESTS_DIR "/customers/fixtures/") + name;
}

inline void click(ui::Form& f, const QString& name) {
  QTest::mouseClick(f.control(name), Qt::LeftButton);
}

// A customer form test: its own application folder, scripted prompts, every form unloaded after.
class FormTest : public testing_support::AppFolderTest {
 protected:
  void TearDown() override {
    ui::FormHost::unloadAll();
    testing_support::settle();
    AppFolderTest::TearDown();
  }
  // Opens the form named `name` as the main window does, runs steps inside it, then leaves it
  // by its exit button (or unloads it where that button is disabled) unless it closed itself.
  template <class F>
  void run(const char* name, const QString& exitButton, std::function<void(F&)> steps) {
    bool ran = false;
    testing_support::whenShown<F>([&](F& f) {
      steps(f);
      ran = true;
      if (!ui::isLoaded<F>()) return;
      if (f.control(exitButton)->isEnabled())
        click(f, exitButton);
      else
        f.unload();
    });
    ASSERT_TRUE(ui::FormRegistry::open(name, true));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ui::isLoaded<F>());
  }
  ui::ScriptedPrompts script;
};

}  // namespace customers_test

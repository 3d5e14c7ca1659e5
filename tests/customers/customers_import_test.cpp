// The customer import khxxdr, reading workbooks written by a real spreadsheet writer
// (fixtures/make_khb_fixture.py).
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "customers/customer_import_form.h"
#include "customers_test_data.h"
#include "platform/runtime_library.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"
#include "data/files.h"

namespace {

using customers::CustomerImportForm;

class CustomerImportTest : public customers_test::FormTest {
 protected:
  void useWorkbook(const QString& fixtureName, const QString& name = "khb.xls") {
    QFile::remove(file(name));
    ASSERT_TRUE(QFile::copy(customers_test::fixture(fixtureName), file(name)));
  }
  // Opens the form, presses import once, and reports whether the form closed itself.
  bool importOnce() {
    bool closedItself = true;
    run<CustomerImportForm>("khxxdr", "Command1", [&](CustomerImportForm& f) {
      customers_test::click(f, "Command4");
      closedItself = !ui::isLoaded<CustomerImportForm>();
    });
    return closedItself;
  }
};

TEST_F(CustomerImportTest, ImportsNewCustomersAndSkipsTheRest) {
  useWorkbook("khb.xls");
  customers_test::addCustomer(customers_test::customer("已有客户"));
  EXPECT_TRUE(importOnce());

  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.lastMessage().title, "客户导入");
  EXPECT_EQ(script.lastMessage().icon, ui::Icon::Information);
  EXPECT_TRUE(script.lastMessage().text.startsWith("恭喜你，信息已成功导入"));
  EXPECT_TRUE(script.lastMessage().text.contains("导入3行，跳过4行"))
      << script.lastMessage().text.toStdString();

  // Numbers typed into the workbook come as their plain text; the postcode is split.
  EXPECT_EQ(customers_test::storedRow("青禾软件"),
            QStringList({"青禾软件", "755", "88886666", "深圳市南山区科技园", "广东", "深圳",
                         "张三", "88886667", "13800138000", "5", "1", "8", "0", "0", "0",
                         "qh@example.com", "老客户", "中国", "QHRJ"}));
  // Empty cells give "无", a four-character postcode "无" in its last two places.
  EXPECT_EQ(
      customers_test::storedRow("北京宏达商贸"),
      QStringList({"北京宏达商贸", "10", "62345678", "北京市海淀区", "北京", "海淀", "李四", "无",
                   "无", "1", "0", "0", "0", "无", "无", "无", "无", "中国", "BJHDSM"}));
  QStringList oneil = customers_test::storedRow("O'Neil 贸易");
  ASSERT_EQ(oneil.size(), 19);
  EXPECT_EQ(oneil.mid(9, 6), QStringList({"9", "9", "9", "0", "7", "7"}));
  EXPECT_EQ(oneil[16], "备注 1.5");
  EXPECT_EQ(oneil[18], "O'NEIL MY");
  // The repeated name once, the existing customer untouched, no nameless row.
  auto database = db::Database::open(data::kMainDb);
  EXPECT_EQ(database->scalar("select count(*) from khb where gsmc = '青禾软件'").toInt(), 1);
  EXPECT_EQ(customers_test::storedRow("已有客户")[1], "0755");
  EXPECT_EQ(database->scalar("select count(*) from khb where gsmc is null or gsmc = ''").toInt(),
            0);
  EXPECT_EQ(customers_test::customerCount(), 4);
}

// The form asks for KHB.xls: the workbook is found whatever the case of its name.
TEST_F(CustomerImportTest, TheWorkbookIsFoundWhateverTheCaseOfItsName) {
  for (const QString name : {"KHB.xls", "Khb.XLS"}) {
    SCOPED_TRACE(name.toStdString());
    useWorkbook("khb.xls", name);
    script.clear();
    EXPECT_TRUE(importOnce());
    EXPECT_TRUE(script.lastMessage().text.contains("导入4行")) << script.lastMessage().text.toStdString();
    EXPECT_EQ(customers_test::customerCount(), 4);
    db::Database::open(data::kMainDb)->exec("delete from khb");
    QFile::remove(file(name));
  }
}

TEST_F(CustomerImportTest, ASecondImportOfTheSameWorkbookAddsNothing) {
  useWorkbook("khb.xls");
  EXPECT_TRUE(importOnce());
  const int count = customers_test::customerCount();
  script.clear();
  EXPECT_FALSE(importOnce());
  EXPECT_EQ(script.lastMessage().icon, ui::Icon::Warning);
  EXPECT_TRUE(script.lastMessage().text.contains("没有导入任何客户"));
  EXPECT_TRUE(script.lastMessage().text.contains("跳过7行"));
  EXPECT_EQ(customers_test::customerCount(), count);
}

TEST_F(CustomerImportTest, WorkbooksThatCannotBeImportedAreToldAndWriteNothing) {
  struct Case {
    const char* fixture;  // nullptr: no workbook at all
    const char* says;
    bool readerMissing = false;  // the reading library cannot be loaded
  };
  const Case cases[] = {
      {nullptr, "找不到客户信息表"},
      {"khb_other_sheet.xls", "没有名为sheet1的工作表"},
      {"khb_headings_only.xls", "没有客户数据"},
      {"make_khb_fixture.py", "无法读取"},
      {"khb.xls", "找不到程序库 libfreexl.so.1（请安装软件包 libfreexl1）", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    if (c.fixture) useWorkbook(c.fixture);
    script.clear();
    platform::setLibraryMissingForTesting("libfreexl.so.1", c.readerMissing);
    EXPECT_FALSE(importOnce());
    platform::setLibraryMissingForTesting("libfreexl.so.1", false);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().title, "客户导入");
    EXPECT_TRUE(script.lastMessage().text.contains(c.says))
        << script.lastMessage().text.toStdString();
    EXPECT_EQ(customers_test::customerCount(), 0);
  }
}

TEST_F(CustomerImportTest, AFailedRowUndoesTheWholeImport) {
  useWorkbook("khb.xls");
  // The database refuses the third customer of the workbook.
  auto database = db::Database::open(data::kMainDb);
  database->exec(
      "create trigger refuse before insert on khb when new.gsmc = 'O''Neil 贸易' "
      "begin select raise(abort, 'refused'); end");
  EXPECT_FALSE(importOnce());
  EXPECT_EQ(script.lastMessage().icon, ui::Icon::Critical);
  EXPECT_TRUE(script.lastMessage().text.contains("没有导入任何客户"));
  EXPECT_EQ(customers_test::customerCount(), 0);
}

}  // namespace

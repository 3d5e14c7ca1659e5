// The customer management form khsz2: browsing, editing in place, deleting.
#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>

#include "customers/customer_management_form.h"
#include "customers_test_data.h"
#include "platform/appfolder.h"
#include "platform/db/datasource.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/power_cut.h"
#include "support/test_support.h"
#include "data/files.h"

namespace {

using customers::CustomerManagementForm;
using customers_test::click;
using testing_support::whenShown;

// Eighteen boxes stand against nineteen stored columns: the last column, the initials, has no box
// because saving rebuilds it. Box numbers are not column numbers; Text16, for example, shows the
// area code of column 1.
const QStringList kBoxes = {"Text1",  "Text2",  "Text3",  "Text4",  "Text5",  "Text6",
                            "Text7",  "Text8",  "Text9",  "Text10", "Text11", "Text12",
                            "Text13", "Text14", "Text15", "Text16", "Text17", "Text18"};

// Rows count from 0. visualRect gives viewport coordinates, so the click goes to the viewport and
// not to the view, and the row has to be scrolled into sight for its centre to be hit.
void clickRow(ui::Form& f, int row) {
  auto* view = f.ctl<QTableView>("DataGrid1");
  QRect cell = view->visualRect(view->model()->index(row, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// One disabled box is enough for false, so a false result does not say that every box is closed.
bool editing(ui::Form& f) {
  for (const QString& b : kBoxes) {
    if (!f.control(b)->isEnabled()) return false;
  }
  return true;
}

// Another form of the program, shown in front and hidden again: the form below is activated.
class Cover : public ui::Form {};

// Starts each test with three customers, which the tests address by grid row: 0 is 甲公司, 1 is 乙公司,
// 2 is 丙公司. A customer added later by a test comes at row 3.
class CustomerManagementFormTest : public customers_test::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    for (const char* name : {"甲公司", "乙公司", "丙公司"})
      customers_test::addCustomer(customers_test::customer(name));
  }
  // This name hides the base template, so the call inside must be qualified with FormTest::.
  void run(std::function<void(CustomerManagementForm&)> steps) {
    FormTest::run<CustomerManagementForm>("khsz2", "Command5", std::move(steps));
  }
};

TEST_F(CustomerManagementFormTest, ModifyOpensTheBoxesAndCancelRestoresTheStoredRow) {
  run([&](CustomerManagementForm& f) {
    EXPECT_EQ(f.text("Text1"), "甲公司");
    EXPECT_EQ(f.text("Text16"), "0755");
    EXPECT_EQ(f.text("Text13"), "0");
    EXPECT_FALSE(editing(f));
    clickRow(f, 1);
    EXPECT_EQ(f.text("Text1"), "乙公司");
    click(f, "Command1");
    EXPECT_TRUE(editing(f));
    // While editing, Modify, Delete and Exit are disabled; the ways out are Save (Command4) and
    // Cancel (Command3).
    for (const char* b : {"Command1", "Command2", "Command5"})
      EXPECT_FALSE(f.control(b)->isEnabled());
    EXPECT_TRUE(f.control("Command4")->isEnabled());
    EXPECT_EQ(f.focusedName(), "Text8");
    // One box is changed and one emptied, so Cancel has to bring back both from the stored row.
    f.setText("Text1", "改过的名字");
    f.setText("Text14", "");
    click(f, "Command3");
    EXPECT_FALSE(editing(f));
    EXPECT_EQ(f.text("Text1"), "乙公司");
    EXPECT_EQ(f.text("Text14"), "备注");
  });
  // The row is still found under its old name, so nothing typed before Cancel reached the table.
  EXPECT_EQ(customers_test::storedRow("乙公司").size(), 19);
}

TEST_F(CustomerManagementFormTest, SaveWritesTrimmedValuesAndRebuildsTheInitials) {
  run([&](CustomerManagementForm& f) {
    clickRow(f, 1);
    click(f, "Command1");
    // Outer blanks go and the inner one stays: "  abc 公司 " is stored as "abc 公司". Its initials are
    // then "ABC GS", with the Latin letters raised, the blank kept and one letter for each Chinese
    // character.
    f.setText("Text1", "  abc 公司 ");
    f.setText("Text6", " 李四 ");
    click(f, "Command4");
    EXPECT_TRUE(script.messages().empty());
    EXPECT_FALSE(editing(f));
    EXPECT_EQ(f.text("Text1"), "abc 公司");
    // Positions count from 0, so the renamed customer is still the current row after the save.
    EXPECT_EQ(f.source()->position(), 1);
  });
  QStringList row = customers_test::storedRow("abc 公司");
  ASSERT_EQ(row.size(), 19);
  EXPECT_EQ(row[6], "李四");
  EXPECT_EQ(row[18], "ABC GS");
  // Save updates the row in place: the old name is gone instead of standing beside the new one.
  EXPECT_TRUE(customers_test::storedRow("乙公司").isEmpty());
}

// A customer shown saved is on the disk: a power cut as the form shows it keeps it.
TEST_F(CustomerManagementFormTest, ACustomerShownSavedIsOnTheDisk) {
  std::map<QString, QByteArray> onDisk;
  run([&](CustomerManagementForm& f) {
    clickRow(f, 1);
    click(f, "Command1");
    f.setText("Text1", "改过的名字");
    // Set up after the typing and before Save, so that the save itself happens under its watch.
    testing_support::PowerCut cut(folder());
    click(f, "Command4");
    EXPECT_FALSE(editing(f));
    // The moment is taken inside the steps, before the form closes, so nothing written on closing
    // can help the result.
    onDisk = cut.cutAt(cut.now());
  });
  // The files as the cut left them go into a folder of their own, and the application folder is
  // pointed there, so storedRow reads that copy and not the live database.
  const QString cut = folder() + QStringLiteral("-cut");
  testing_support::PowerCut::lay(onDisk, cut);
  platform::setAppFolder(cut);
  EXPECT_EQ(customers_test::storedRow("改过的名字").size(), 19);
  EXPECT_TRUE(customers_test::storedRow("乙公司").isEmpty());
  // Put back for whatever runs after the steps. The checks above are EXPECT and not ASSERT, so a
  // failure there still reaches this line.
  platform::setAppFolder(folder());
}

TEST_F(CustomerManagementFormTest, RefusalsTellTheFieldAndNeverFocusADisabledBox) {
  // Every field but the fax, column 7, is filled, so the fax is the one thing Save can ask about.
  customers_test::addCustomer({"无传真", "010", "1", "北京", "北京", "海淀", "王五", "", "1", "1",
                               "0", "0", "0", "8", "0", "暂无", "暂无", "暂无", "WCZ"});
  run([&](CustomerManagementForm& f) {
    // Editing: a contact of blanks passes and is stored as the empty text; the next Save of
    // that customer finds the contact empty.
    click(f, "Command1");
    f.setText("Text6", "   ");
    click(f, "Command4");
    EXPECT_TRUE(script.messages().empty());
    EXPECT_FALSE(editing(f));
    EXPECT_EQ(f.text("Text6"), "");
    click(f, "Command1");
    click(f, "Command4");
    EXPECT_EQ(script.lastMessage().text, "请输入联系人");
    EXPECT_EQ(script.lastMessage().title, "客户管理,信息提示");
    EXPECT_EQ(f.focusedName(), "Text6");
    // 51 characters are one over the limit. The contact is still empty here, yet the address is
    // what gets told, because it is checked earlier.
    f.setText("Text3", QString(51, 'a'));
    click(f, "Command4");
    EXPECT_EQ(script.lastMessage().text, "公司地址不能大于50个字");
    // Ends the edit, so that the next Save happens while browsing with the boxes disabled.
    click(f, "Command3");

    // Browsing: Save of the shown row asks about the empty fax; the answer No cannot put the
    // focus into the disabled box.
    clickRow(f, 3);
    ASSERT_EQ(f.text("Text1"), "无传真");
    script.answer(ui::Answer::No);
    click(f, "Command4");
    EXPECT_EQ(script.lastMessage().text, "传真暂不输入？");
    EXPECT_EQ(script.lastMessage().title, "客户管理,信息提示");
    EXPECT_FALSE(f.control("Text7")->isEnabled());
    EXPECT_NE(f.focusedName(), "Text7");
    // Yes fills the placeholder; the next Save writes it.
    script.answer(ui::Answer::Yes);
    click(f, "Command4");
    EXPECT_EQ(f.text("Text7"), "暂无");
    click(f, "Command4");
  });
  EXPECT_EQ(customers_test::storedRow("无传真")[7], "暂无");
  // The three blanks passed the check and were trimmed on writing; the refused saves after that
  // changed nothing.
  EXPECT_EQ(customers_test::storedRow("甲公司")[6], "");
}

TEST_F(CustomerManagementFormTest, RenamingToAnotherCustomersNameIsAccepted) {
  run([&](CustomerManagementForm& f) {
    clickRow(f, 1);
    click(f, "Command1");
    // The leading blank is trimmed on saving, which makes the two names equal. The management form
    // accepts this; the table still holds three rows, two of them now called 甲公司, hence the count
    // below instead of storedRow.
    f.setText("Text1", " 甲公司");
    click(f, "Command4");
    EXPECT_TRUE(script.messages().empty());
    EXPECT_FALSE(editing(f));
  });
  EXPECT_TRUE(customers_test::storedRow("乙公司").isEmpty());
  EXPECT_EQ(customers_test::customerCount(), 3);
  auto database = db::Database::open(data::kMainDb);
  EXPECT_EQ(database->scalar("select count(*) from khb where gsmc = '甲公司'").toInt(), 2);
}

TEST_F(CustomerManagementFormTest, ClickingARowWhileEditingSavesIntoThatRowThenReturns) {
  run([&](CustomerManagementForm& f) {
    click(f, "Command1");  // remembers 甲公司
    // The click moves the current row but not the remembered one, and Save writes to the current
    // row before going back to the remembered one.
    clickRow(f, 2);
    EXPECT_EQ(f.text("Text1"), "丙公司");
    f.setText("Text6", "赵六");
    click(f, "Command4");
    EXPECT_EQ(f.text("Text1"), "甲公司");
    // 张三 is the contact 甲公司 started with, so the new contact did not land in the remembered row.
    EXPECT_EQ(f.text("Text6"), "张三");
  });
  EXPECT_EQ(customers_test::storedRow("丙公司")[6], "赵六");
}

TEST_F(CustomerManagementFormTest, DeleteAsksAndMovesOnButKeepsTheLastCustomer) {
  run([&](CustomerManagementForm& f) {
    clickRow(f, 1);
    script.answer(ui::Answer::Cancel);
    click(f, "Command2");
    EXPECT_EQ(script.lastMessage().text, "是否确定删除当前客户?");
    EXPECT_EQ(script.lastMessage().title, "客户管理,信息提示");
    EXPECT_EQ(script.lastMessage().buttons, ui::Buttons::DeleteOkCancel);
    EXPECT_EQ(script.lastMessage().defaultButton, ui::Answer::Cancel);
    EXPECT_EQ(script.lastMessage().icon, ui::Icon::Question);
    EXPECT_EQ(f.text("Text1"), "乙公司");
    EXPECT_EQ(customers_test::customerCount(), 3);

    script.answer(ui::Answer::Ok);
    click(f, "Command2");  // the customer that followed becomes current
    EXPECT_EQ(f.text("Text1"), "丙公司");
    // The box and the data source are compared separately, since the boxes could show one customer
    // while the source stands on another.
    EXPECT_EQ(f.source()->field("gsmc"), "丙公司");
    script.answer(ui::Answer::Ok);
    click(f, "Command2");  // after the last one, the first
    EXPECT_EQ(f.text("Text1"), "甲公司");

    // Cleared so that the count of one message proves the refusal came without the delete question
    // before it.
    script.clear();
    click(f, "Command2");
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, "客户数据库不可为空");
    EXPECT_EQ(script.lastMessage().title, "警告");
    EXPECT_EQ(f.text("Text1"), "甲公司");
  });
  EXPECT_EQ(customers_test::customerCount(), 1);
  EXPECT_EQ(customers_test::storedRow("甲公司").size(), 19);
}

TEST_F(CustomerManagementFormTest, ARememberedRowThatLeftTheListKeepsTheCurrentRow) {
  run([&](CustomerManagementForm& f) {
    clickRow(f, 1);
    click(f, "Command1");  // remembers 乙公司
    click(f, "Command3");
    // Another form removes it meanwhile; coming back re-reads the table.
    auto database = db::Database::open(data::kMainDb);
    database->exec("delete from khb where gsmc = '乙公司'");
    // Has to be arranged before showModal, which does not return until the cover is hidden.
    whenShown<Cover>([](Cover& c) { c.hide(); });
    ui::showModal<Cover>();
    // Lets the pending activation of the form below be handled before it is counted.
    QApplication::processEvents();
    // One activation from opening and one from the return after the cover.
    EXPECT_EQ(f.activationCount(), 2);
    EXPECT_EQ(f.text("Text1"), "甲公司");
    // Cancel normally goes back to the row remembered by Modify, even after an earlier Cancel.
    // That row is gone, so the current one must stay.
    click(f, "Command3");
    EXPECT_EQ(f.text("Text1"), "甲公司");
    EXPECT_EQ(f.source()->field("gsmc"), "甲公司");
  });
}

TEST_F(CustomerManagementFormTest, EnterFollowsTheScreenRows) {
  run([&](CustomerManagementForm& f) {
    // Disabled boxes cannot take the focus, so the form has to be editing first.
    click(f, "Command1");
    // The order follows the screen and not the box numbers: Text13 leads to Text3, and the last
    // box, Text18, to the Save button.
    const std::pair<const char*, const char*> moves[] = {
        {"Text8", "Text9"},   {"Text13", "Text3"},  {"Text4", "Text1"},    {"Text1", "Text5"},
        {"Text15", "Text14"}, {"Text14", "Text17"}, {"Text18", "Command4"}};
    for (const auto& [from, to] : moves) {
      f.focus(from);
      QTest::keyClick(f.control(from), Qt::Key_Return);
      EXPECT_EQ(f.focusedName(), to) << from;
    }
    // Command5, the exit button handed to run, is disabled while editing, so the edit is ended
    // first.
    click(f, "Command3");
  });
}

// Derives from FormTest directly to skip the three customers of the other fixture.
class CustomerManagementEmptyTest : public customers_test::FormTest {};

TEST_F(CustomerManagementEmptyTest, AnEmptyTableOpensAndNothingIsModifiedOrDeleted) {
  run<CustomerManagementForm>("khsz2", "Command5", [&](CustomerManagementForm& f) {
    EXPECT_EQ(f.text("Text1"), "");
    click(f, "Command1");
    EXPECT_FALSE(editing(f));
    // With no current row Save stays silent: no field check, no message and no new row.
    click(f, "Command4");
    EXPECT_TRUE(script.messages().empty());
    click(f, "Command2");
    EXPECT_EQ(script.lastMessage().text, "客户数据库不可为空");
  });
  EXPECT_EQ(customers_test::customerCount(), 0);
}

}  // namespace

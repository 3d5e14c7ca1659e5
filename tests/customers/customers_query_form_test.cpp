// The customer query form khsz3: searches by field and by initials.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableView>
#include <QTest>

#include "customers/customer_query_form.h"
#include "customers_test_data.h"
#include "platform/db/datasource.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"
#include "data/files.h"

namespace {

using customers::CustomerQueryForm;
using customers_test::click;

int gridRows(ui::Form& f) {
  QAbstractItemModel* model = f.ctl<QTableView>("DataGrid1")->model();
  while (model->canFetchMore({})) model->fetchMore({});
  return model->rowCount();
}

QString gridCell(ui::Form& f, int row) {
  QAbstractItemModel* model = f.ctl<QTableView>("DataGrid1")->model();
  return model->index(row, 0).data().toString();
}

class CustomerQueryFormTest : public customers_test::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    customers_test::addCustomer(customers_test::customer("青禾软件", "张三", "88886666"));
    customers_test::addCustomer(customers_test::customer("O'Neil 贸易", "李四", "23456789"));
    customers_test::addCustomer(customers_test::customer("100%纯净水", "王小五", "61234567"));
  }
  void run(std::function<void(CustomerQueryForm&)> steps) {
    FormTest::run<CustomerQueryForm>("khsz3", "Command5", std::move(steps));
  }
  // Searches by `field` for `value` with the search button.
  static void search(CustomerQueryForm& f, const QString& field, const QString& value) {
    f.setText("Combo1", field);
    f.setText("Text19", value);
    click(f, "Command1");
  }
};

TEST_F(CustomerQueryFormTest, OpensOnTheWholeTableWithFiveFields) {
  run([&](CustomerQueryForm& f) {
    EXPECT_EQ(f.text("Combo1"), "公司名称");
    EXPECT_EQ(f.ctl<QComboBox>("Combo1")->count(), 5);
    EXPECT_EQ(f.text("Text1"), "青禾软件");
    EXPECT_EQ(f.focusedName(), "Text19");
    EXPECT_EQ(gridRows(f), 3);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
  });
}

TEST_F(CustomerQueryFormTest, SearchesFindWhatTheyShould) {
  struct Case {
    const char* field;
    const char* value;
    QStringList names;
  };
  const Case cases[] = {
      {"公司名称", "O'Neil", {"O'Neil 贸易"}},  // a quote is only a quote
      {"公司名称", "'", {"O'Neil 贸易"}},
      {"公司名称", "%", {"青禾软件", "O'Neil 贸易", "100%纯净水"}},  // % is a wildcard
      {"公司名称", "禾_件", {"青禾软件"}},
      {"公司名称", "  禾软  ", {"青禾软件"}},
      {" 联系人 ", "五", {"100%纯净水"}},  // the contact's end
      {"电话号码", "6666", {"青禾软件"}},
      {"手机号码", "13800138000", {"青禾软件", "O'Neil 贸易", "100%纯净水"}},
      {"区号", "755", {"青禾软件", "O'Neil 贸易", "100%纯净水"}},
  };
  run([&](CustomerQueryForm& f) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.field) + " " + c.value);
      script.clear();
      search(f, c.field, c.value);
      EXPECT_TRUE(script.messages().empty());
      ASSERT_EQ(gridRows(f), c.names.size());
      for (int i = 0; i < c.names.size(); ++i) EXPECT_EQ(gridCell(f, i), c.names[i]);
      EXPECT_EQ(f.text("Text1"), c.names[0]);
      EXPECT_EQ(f.text("Text19"), c.value);
    }
  });
}

TEST_F(CustomerQueryFormTest, InitialsAreFoundInAnyLetterCase) {
  run([&](CustomerQueryForm& f) {
    for (const char* typed : {"qhrj", "QHRJ", "qHrJ", "hr", " qh "}) {
      SCOPED_TRACE(typed);
      f.setText("Text19", typed);
      click(f, "Command3");
      ASSERT_EQ(gridRows(f), 1);
      EXPECT_EQ(f.text("Text1"), "青禾软件");
    }
    // Enter in the search text goes to the initials button, and a second Enter searches.
    f.setText("Text19", "o'neil");
    f.focus("Text19");
    QTest::keyClick(f.control("Text19"), Qt::Key_Return);
    EXPECT_EQ(f.focusedName(), "Command3");
    EXPECT_EQ(gridRows(f), 1);
    EXPECT_EQ(f.text("Text1"), "青禾软件");
    QTest::keyClick(f.control("Command3"), Qt::Key_Return);
    EXPECT_EQ(f.text("Text1"), "O'Neil 贸易");
  });
}

TEST_F(CustomerQueryFormTest, NoMatchQuestionsAndTheirAnswers) {
  run([&](CustomerQueryForm& f) {
    search(f, "公司名称", "O'Neil");  // the boxes show O'Neil from here on
    // Telephone found only by its end: No keeps the text, lists all, focus to exit.
    script.answer(ui::Answer::No);
    search(f, "电话号码", "8888");
    EXPECT_EQ(script.lastMessage().text, "没有查询到你所需要的客户，请重新查询");
    EXPECT_EQ(script.lastMessage().title, "客户查询");
    EXPECT_EQ(script.lastMessage().buttons, ui::Buttons::YesNo);
    EXPECT_EQ(f.text("Text19"), "8888");
    EXPECT_EQ(f.focusedName(), "Command5");
    EXPECT_EQ(gridRows(f), 3);
    EXPECT_EQ(f.text("Text1"), "O'Neil 贸易");
    // The contact has an OK box only, and goes on as for Yes.
    search(f, "联系人", "王");
    EXPECT_EQ(script.lastMessage().buttons, ui::Buttons::Ok);
    EXPECT_EQ(f.text("Text19"), "");
    EXPECT_EQ(f.focusedName(), "Text19");
    // Company name: Yes empties the text.
    script.answer(ui::Answer::Yes);
    search(f, "公司名称", "没有这家");
    EXPECT_EQ(script.lastMessage().text, "没有查询到客户，是否重新查询？");
    EXPECT_EQ(f.text("Text19"), "");
    EXPECT_EQ(f.text("Text1"), "O'Neil 贸易");
    // Initials: Yes keeps the boxes, No shows the first customer.
    script.answer(ui::Answer::Yes);
    f.setText("Text19", "zzz");
    click(f, "Command3");
    EXPECT_EQ(script.lastMessage().text, "没有查询到客户，是否重新查询？");
    EXPECT_EQ(f.text("Text1"), "O'Neil 贸易");
    script.answer(ui::Answer::No);
    f.setText("Text19", "zzz");
    click(f, "Command3");
    EXPECT_EQ(f.text("Text1"), "青禾软件");
    EXPECT_EQ(f.text("Text19"), "zzz");
    EXPECT_EQ(gridRows(f), 3);
  });
}

TEST_F(CustomerQueryFormTest, EmptyTextsAndWrongFieldsAreTold) {
  run([&](CustomerQueryForm& f) {
    const std::pair<const char*, const char*> empties[] = {{"公司名称", "请输入公司名称"},
                                                           {"联系人", "请输入联系人"},
                                                           {"区号", "请输入区号"},
                                                           {"电话号码", "请输入电话号码"},
                                                           {"手机号码", "请输入手机号码"}};
    for (const auto& [field, message] : empties) {
      f.focus("Command2");
      search(f, field, "");
      EXPECT_EQ(script.lastMessage().text, message);
      EXPECT_EQ(script.lastMessage().title, "信息提示");
      EXPECT_EQ(f.focusedName(), "Text19");
    }
    // A field of the user's own typing searches nothing and says nothing.
    script.clear();
    search(f, "地址", "深圳");
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(gridRows(f), 3);
    // The initials search needs the company-name field and a text.
    f.setText("Combo1", "联系人");
    f.setText("Text19", "qh");
    click(f, "Command3");
    EXPECT_EQ(script.lastMessage().text, "请选择公司名称");
    EXPECT_EQ(f.focusedName(), "Combo1");
    f.setText("Combo1", "公司名称");
    f.setText("Text19", "");
    click(f, "Command3");
    EXPECT_EQ(script.lastMessage().text, "请输入公司名称的字母简称，如青禾软件输入qhrj");
    // Reset empties the text and lists everything, leaving the boxes alone.
    search(f, "公司名称", "纯净");
    click(f, "Command2");
    EXPECT_EQ(f.text("Text19"), "");
    EXPECT_EQ(gridRows(f), 3);
    EXPECT_EQ(f.text("Text1"), "100%纯净水");
  });
}

}  // namespace

namespace {

// A file of 3,002 customers with 4 KB of noise in its middle: the list the form shows is never
// silently shorter; the user is told the file is damaged and where the repair and restore are.
TEST_F(CustomerQueryFormTest, ADamagedFileIsToldNotShownAsAShorterList) {
  {
    auto db = db::Database::open(data::kMainDb);
    db::Transaction t(*db);
    for (int i = 3; i < 3002; ++i) {
      db->exec("insert into khb (gsmc, gsmczmjc) values (?, ?)", {QString("公司%1").arg(i), "GS"});
    }
    t.commit();
    db->checkpoint();
  }
  const QString path = file(data::kMainDb);
  testing_support::overwriteWithNoise(path, QFileInfo(path).size() / 2 / 4096 * 4096, 4096);
  run([&](CustomerQueryForm& f) {
    EXPECT_LT(gridRows(f), 3002);
    testing_support::settle();
    ASSERT_FALSE(script.messages().empty());
    EXPECT_TRUE(script.messages().back().startsWith("数据库已损坏")) << script.messages().back().toStdString();
  });
}

}  // namespace

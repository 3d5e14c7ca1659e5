// The add-customer form khsz1, driven through its boxes with scripted prompts.
#include <gtest/gtest.h>

#include <QTest>

#include "customers/add_customer_form.h"
#include "customers_test_data.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"

namespace {

using customers::AddCustomerForm;
using customers_test::click;

// Lets the tests below name a box by its index alone. Boxes 0 to 17 take typed values; box 18
// holds the initials that the form works out from the name in box 0.
QString box(int i) { return AddCustomerForm::box(i); }

// Stops at index 17 even when the list has 19 entries, so box 18 is left to the form and a wrong
// value there shows up in the tests. A shorter list leaves the remaining boxes as they were.
void fill(AddCustomerForm& f, const QStringList& values) {
  for (int i = 0; i < 18 && i < values.size(); ++i) f.setText(box(i), values[i]);
}

// Reads all 19 boxes, the initials included, so a comparison with 19 empty strings also proves
// that box 18 was cleared.
QStringList boxes(AddCustomerForm& f) {
  QStringList texts;
  for (int i = 0; i < 19; ++i) texts << f.text(box(i));
  return texts;
}

class AddCustomerFormTest : public customers_test::FormTest {
 protected:
  // Each call is an opening of its own: the last test calls it twice to compare a used form with a
  // newly opened one.
  void run(std::function<void(AddCustomerForm&)> steps) {
    FormTest::run<AddCustomerForm>("khsz1", "Command5", std::move(steps));
  }
};

TEST_F(AddCustomerFormTest, SavesTheTypedRowWithItsInitialsAndEmptiesTheBoxes) {
  // The apostrophe has to reach the table unchanged, which a statement built by plain quoting
  // would break.
  QStringList typed = customers_test::customer("O'Neil 贸易");
  run([&](AddCustomerForm& f) {
    EXPECT_EQ(f.focusedName(), box(0));
    fill(f, typed);
    click(f, "Command1");
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(boxes(f), QStringList(19, QString()));
  });
  QStringList expected = typed;
  // Latin letters are upper-cased, the apostrophe and the space stay, and each Chinese character
  // gives the first letter of its pinyin: 贸易 becomes MY.
  expected[18] = "O'NEIL MY";
  EXPECT_EQ(customers_test::storedRow("O'Neil 贸易"), expected);
}

TEST_F(AddCustomerFormTest, BoxesOfBlanksAreFilledAndStoredAsTyped) {
  QStringList typed = customers_test::customer("青禾软件");
  typed[6] = "   ";  // contact
  typed[7] = "  ";   // fax: no question
  typed[9] = " ";    // a postcode character
  run([&](AddCustomerForm& f) {
    fill(f, typed);
    click(f, "Command1");
    EXPECT_TRUE(script.messages().empty());
  });
  QStringList row = customers_test::storedRow("青禾软件");
  // Asserted rather than expected, since indexing a shorter list below would run past its end.
  ASSERT_EQ(row.size(), 19);
  EXPECT_EQ(row[6], "   ");
  EXPECT_EQ(row[7], "  ");
  EXPECT_EQ(row[9], " ");
}

TEST_F(AddCustomerFormTest, RefusedFieldsNameTheFieldAndTakeTheFocus) {
  struct Case {
    int box;
    QString value;
    const char* message;
    const char* title;
  };
  // An empty value and an overlong one differ in title as well as text. The overlong values are
  // one character above their limit (51 for 50, 11 for 10, 2 for 1). The postcode is spread over
  // boxes 9 to 14, so box 12 is its fourth character, hence 邮编4.
  const Case cases[] = {
      {0, "", "请输入公司名称", "客户添加"},
      {0, QString(51, u'青'), "公司名称不能大于50个字", "客户添加,信息提示"},
      {3, QString(51, 'a'), "地址不能大于50个字", "客户添加,信息提示"},
      {12, "12", "邮编4不能大于1个字", "客户添加,信息提示"},
      {1, "", "请输入电话区号", "客户添加"},
      {1, QString(11, '0'), "电话区号不能大于10个字", "客户添加,信息提示"},
      {6, "", "请输入联系人", "客户添加"},
  };
  run([&](AddCustomerForm& f) {
    // With every box empty the postcode is asked for first.
    click(f, "Command1");
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastMessage().text, "请输入邮编");
    EXPECT_EQ(script.lastMessage().title, "客户添加");
    EXPECT_EQ(script.lastMessage().icon, ui::Icon::Information);
    EXPECT_EQ(f.focusedName(), box(9));

    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      // Refills every typed box, so the bad value of the previous round is gone and only the field
      // under test can be refused.
      fill(f, customers_test::customer("青禾软件"));
      f.setText(box(c.box), c.value);
      script.clear();
      click(f, "Command1");
      ASSERT_EQ(script.messages().size(), 1u);
      EXPECT_EQ(script.lastMessage().text, c.message);
      EXPECT_EQ(script.lastMessage().title, c.title);
      EXPECT_EQ(f.focusedName(), box(c.box));
      EXPECT_EQ(f.text(box(c.box)), c.value);              // the boxes keep what was typed
      // Cases on box 0 are left out because their name is itself the bad value, so the initials
      // would not be those of 青禾软件.
      if (c.box != 0) {
        EXPECT_EQ(f.text(box(18)), "QHRJ");  // built before the checks
      }
    }
  });
  EXPECT_EQ(customers_test::customerCount(), 0);
}

TEST_F(AddCustomerFormTest, EmptyOptionalFieldsAreAskedAboutOneSaveAtATime) {
  run([&](AddCustomerForm& f) {
    QStringList typed = customers_test::customer("青禾软件");
    for (int i : {7, 8, 15, 16, 17}) typed[i] = "";
    fill(f, typed);
    // No keeps the box empty and puts the focus into it.
    script.answer(ui::Answer::No);
    click(f, "Command1");
    EXPECT_EQ(script.lastMessage().text, "传真暂不输入？");
    EXPECT_EQ(script.lastMessage().title, "警告");
    EXPECT_EQ(script.lastMessage().buttons, ui::Buttons::YesNo);
    EXPECT_EQ(script.lastMessage().defaultButton, ui::Answer::Yes);
    EXPECT_EQ(f.focusedName(), box(7));
    EXPECT_EQ(f.text(box(7)), "");
    // Yes fills "暂无" and ends the save; each further save asks about the next field.
    const std::pair<int, const char*> questions[] = {{7, "传真暂不输入？"},
                                                     {8, "手机暂不输入？"},
                                                     {15, "电子邮件暂不输入？"},
                                                     {16, "备注暂不输入？"},
                                                     {17, "国家暂不输入？"}};
    // Fax comes up again because the No above left it empty. With that click, six saves end
    // without a row, and only the seventh, after this loop, stores one.
    for (const auto& [index, question] : questions) {
      script.answer(ui::Answer::Yes);
      click(f, "Command1");
      EXPECT_EQ(script.lastMessage().text, question);
      EXPECT_EQ(f.text(box(index)), "暂无");
      EXPECT_EQ(customers_test::customerCount(), 0);
    }
    script.clear();
    click(f, "Command1");
    EXPECT_TRUE(script.messages().empty());
  });
  QStringList row = customers_test::storedRow("青禾软件");
  ASSERT_EQ(row.size(), 19);
  for (int i : {7, 8, 15, 16, 17}) EXPECT_EQ(row[i], "暂无");
}

TEST_F(AddCustomerFormTest, ANameTheTableHoldsIsRefused) {
  customers_test::addCustomer(customers_test::customer("青禾软件"));
  customers_test::addCustomer(customers_test::customer("ABC Trading"));
  run([&](AddCustomerForm& f) {
    // The stored name as it is, with blanks around it, and in another letter case: all three count
    // as the same customer.
    for (QString name : {"青禾软件", " 青禾软件 ", "abc trading"}) {
      SCOPED_TRACE(name.toStdString());
      fill(f, customers_test::customer(name));
      // Focus starts away from the name box, so finding it there afterwards proves that the
      // refusal moved it.
      f.focus(box(5));
      script.clear();
      click(f, "Command1");
      ASSERT_EQ(script.messages().size(), 1u);
      EXPECT_EQ(script.lastMessage().text, "此客户已存在！");
      EXPECT_EQ(script.lastMessage().title, "提示窗口");
      EXPECT_EQ(script.lastMessage().icon, ui::Icon::None);
      EXPECT_EQ(f.focusedName(), box(0));
      EXPECT_EQ(f.text(box(0)), name);
    }
    // A name that merely contains a stored one is a new customer.
    fill(f, customers_test::customer("青禾软件二部"));
    click(f, "Command1");
    EXPECT_EQ(f.text(box(0)), "");
  });
  // The two rows added at the start plus 青禾软件二部; the three refused names added nothing.
  EXPECT_EQ(customers_test::customerCount(), 3);
}

TEST_F(AddCustomerFormTest, EnterAndDownWalkTheBoxesByIndex) {
  run([&](AddCustomerForm& f) {
    // Focuses the starting box before the key, so a result equal to the start means that the key
    // moved nothing.
    auto key = [&](int from, Qt::Key k) {
      f.focus(box(from));
      QTest::keyClick(f.control(box(from)), k);
      return f.focusedName();
    };
    // Enter goes to the next index, and from box 17 to the Save button, passing over the initials.
    // Down goes to the index before, but stays put in boxes 0 and 17.
    EXPECT_EQ(key(0, Qt::Key_Return), box(1));
    EXPECT_EQ(key(8, Qt::Key_Return), box(9));
    EXPECT_EQ(key(14, Qt::Key_Return), box(15));
    EXPECT_EQ(key(17, Qt::Key_Return), "Command1");
    EXPECT_EQ(key(9, Qt::Key_Down), box(8));
    EXPECT_EQ(key(16, Qt::Key_Down), box(15));
    EXPECT_EQ(key(0, Qt::Key_Down), box(0));
    EXPECT_EQ(key(17, Qt::Key_Down), box(17));
    // Enter on the Save button presses it.
    script.clear();
    f.focus("Command1");
    QTest::keyClick(f.control("Command1"), Qt::Key_Return);
    // The boxes are still empty here, so the postcode message shows that a save really ran.
    EXPECT_EQ(script.lastMessage().text, "请输入邮编");
  });
}

TEST_F(AddCustomerFormTest, TabVisitsThePostcodeFirstAndTheCountryLast) {
  run([&](AddCustomerForm& f) {
    QStringList expected;
    // Tab follows an order of its own, unlike Enter: postcode, address boxes, then the name, with
    // box 17 after the three buttons. Box 18 is no stop.
    for (int i : {9, 10, 11, 12, 13, 14, 3, 4, 5, 0, 6, 1, 2, 7, 8, 15, 16}) expected << box(i);
    expected << "Command1" << "Command4" << "Command5" << box(17);
    f.focus(expected.front());
    QStringList visited{f.focusedName()};
    for (int i = 1; i < expected.size(); ++i) {
      // The key goes to whichever control has the focus now, so the list records the real route
      // even where it strays from the expected one.
      QTest::keyClick(f.control(f.focusedName()), Qt::Key_Tab);
      visited << f.focusedName();
    }
    EXPECT_EQ(visited, expected);
  });
}

TEST_F(AddCustomerFormTest, CancelEmptiesTheBoxesAndEachOpeningStartsEmpty) {
  run([&](AddCustomerForm& f) {
    QStringList typed = customers_test::customer("青禾软件");
    // The empty fax makes the save stop at its question, so the boxes are still full, 暂无 included,
    // when Command4 has to clear them.
    typed[7] = "";
    fill(f, typed);
    script.answer(ui::Answer::Yes);
    click(f, "Command1");
    EXPECT_EQ(f.text(box(7)), "暂无");
    click(f, "Command4");
    EXPECT_EQ(boxes(f), QStringList(19, QString()));
    // Left behind on purpose: the next opening must not show it.
    f.setText(box(0), "留在框里");
  });
  run([&](AddCustomerForm& f) {
    EXPECT_EQ(boxes(f), QStringList(19, QString()));
    EXPECT_EQ(f.focusedName(), box(0));
  });
  EXPECT_EQ(customers_test::customerCount(), 0);
}

}  // namespace

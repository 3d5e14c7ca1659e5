// The customer record: field checks, name comparison, the row of a workbook line, the
// duplicate-name query.
#include <gtest/gtest.h>

#include <QHash>

#include "customers/customer.h"
#include "customers/customer_import.h"
#include "customers_test_data.h"
#include "support/test_support.h"
#include "data/files.h"

namespace {

using customers::Editor;
using customers::FieldVerdict;

// A complete set of values by column, which the tests spoil one field at a time.
QHash<int, QString> complete() {
  // The test customer comes as a list in column order, so the list index serves as the column key.
  QStringList row = customers_test::customer(QStringLiteral("青禾软件"));
  QHash<int, QString> values;
  for (int i = 0; i < customers::kColumnCount; ++i) values[i] = row[i];
  return values;
}

FieldVerdict check(Editor editor, const QHash<int, QString>& values) {
  // checkFields fetches each value through this callback. QHash::value gives an empty string for a
  // missing key, so an empty hash stands for a form with nothing filled in.
  return customers::checkFields(editor, [&](int column) { return values.value(column); });
}

TEST(CustomerRecordTest, EmptyFieldsAreFoundInTheirCheckOrder) {
  // With everything empty, the postcode comes first; then, field after field as each is filled,
  // the rest of the order.
  QHash<int, QString> values;
  // Columns 9 to 14 are the six postcode places. The fax, the mobile number and columns 15 to 17
  // may be left out after a question, while the others are required. Column 18, the initials, is
  // derived and has no place in the order.
  const std::vector<std::pair<int, FieldVerdict::Kind>> order = {
      {9, FieldVerdict::Missing},        {10, FieldVerdict::Missing},
      {11, FieldVerdict::Missing},       {12, FieldVerdict::Missing},
      {13, FieldVerdict::Missing},       {14, FieldVerdict::Missing},
      {3, FieldVerdict::Missing},        {0, FieldVerdict::Missing},
      {6, FieldVerdict::Missing},        {1, FieldVerdict::Missing},
      {2, FieldVerdict::Missing},        {4, FieldVerdict::Missing},
      {5, FieldVerdict::Missing},        {7, FieldVerdict::AskToLeaveOut},
      {8, FieldVerdict::AskToLeaveOut},  {15, FieldVerdict::AskToLeaveOut},
      {16, FieldVerdict::AskToLeaveOut}, {17, FieldVerdict::AskToLeaveOut}};
  for (const auto& [column, kind] : order) {
    FieldVerdict v = check(Editor::Add, values);
    // ASSERT, because the rule is read on the next line and a wrong kind would make every later
    // round wrong too.
    ASSERT_EQ(v.kind, kind) << column;
    EXPECT_EQ(v.rule->column, column);
    // Filling just this column moves the next round on to the next entry; after the last one the
    // check passes.
    values[column] = complete()[column];
  }
  EXPECT_EQ(check(Editor::Add, values).kind, FieldVerdict::Pass);
}

TEST(CustomerRecordTest, OnlyTheEmptyTextIsEmptyAndLengthsCountCharacters) {
  struct Case {
    int column;
    QString value;
    FieldVerdict::Kind kind;
    const char* addText;     // message of the add-customer form
    const char* manageText;  // message of the management form
  };
  const QString name50 = QString(50, QChar(u'青'));
  // Limits are inclusive and count the text as typed: 50 characters pass, 51 do not, and a blank
  // before a 50-character name makes it too long although saving would trim it. A postcode place
  // holds one character. Column 16 passes with 5000 characters.
  const Case cases[] = {
      // Only the empty text is empty: a box of blanks is filled.
      {0, "", FieldVerdict::Missing, "请输入公司名称", "请输入公司名称"},
      {0, "   ", FieldVerdict::Pass, "", ""},
      {0, "\t", FieldVerdict::Pass, "", ""},
      {6, "   ", FieldVerdict::Pass, "", ""},
      {12, " ", FieldVerdict::Pass, "", ""},
      {7, "", FieldVerdict::AskToLeaveOut, "传真暂不输入？", "传真暂不输入？"},
      {7, "  ", FieldVerdict::Pass, "", ""},
      {0, name50, FieldVerdict::Pass, "", ""},
      {0, name50 + "x", FieldVerdict::TooLong, "公司名称不能大于50个字", "公司名称不能大于50个字"},
      {0, " " + name50, FieldVerdict::TooLong, "公司名称不能大于50个字", "公司名称不能大于50个字"},
      {3, QString(50, 'a'), FieldVerdict::Pass, "", ""},
      {3, QString(51, 'a'), FieldVerdict::TooLong, "地址不能大于50个字", "公司地址不能大于50个字"},
      {1, QString(10, '1'), FieldVerdict::Pass, "", ""},
      {1, QString(11, '1'), FieldVerdict::TooLong, "电话区号不能大于10个字",
       "电话区号不能大于10个字"},
      {12, "12", FieldVerdict::TooLong, "邮编4不能大于1个字", "邮编4不能大于1个字"},
      {14, "12", FieldVerdict::TooLong, "邮编6不能大于1个字", "邮编不能大于1个字"},
      {12, "A", FieldVerdict::Pass, "", ""},
      {12, "😀", FieldVerdict::Pass, "", ""},  // one character, two UTF-16 units
      {8, QString(16, '1'), FieldVerdict::TooLong, "手机不能大于15个字", "手机不能大于15个字"},
      {17, QString(31, u'国'), FieldVerdict::TooLong, "国家不能大于30个字", "国家不能大于30个字"},
      {16, QString(5000, 'x'), FieldVerdict::Pass, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addText);
    // Starts again from a complete set, so the spoiled field is the one thing the check can stop
    // at.
    QHash<int, QString> values = complete();
    values[c.column] = c.value;
    // Both forms must reach the same verdict; just the wording may differ, as for the address in
    // column 3 and the last postcode place in column 14.
    for (Editor editor : {Editor::Add, Editor::Manage}) {
      FieldVerdict v = check(editor, values);
      // The column is printed because the trace text is empty for the cases that pass.
      ASSERT_EQ(v.kind, c.kind) << c.column;
      // A pass has no message to compare, so the rule is not read.
      if (c.kind == FieldVerdict::Pass) continue;
      EXPECT_EQ(v.rule->column, c.column);
      const QString expected = QString::fromUtf8(editor == Editor::Add ? c.addText : c.manageText);
      // A rule carries both texts, and the verdict decides which one the form shows. The question
      // about leaving a field out uses whenEmpty too.
      EXPECT_EQ(c.kind == FieldVerdict::TooLong ? v.rule->whenTooLong : v.rule->whenEmpty,
                expected);
    }
  }
}

TEST(CustomerRecordTest, NamesCompareWithoutBlanksAroundAndLatinCase) {
  struct Case {
    const char* one;
    const char* other;
    bool same;
  };
  // In ASCII a capital and its small letter lie 32 apart, and so do @ and `, and [ and {. These
  // stand just outside A-Z, so a fold reaching one character too far at either end would make the
  // pairs equal.
  const Case cases[] = {
      {" 青禾软件  ", "青禾软件", true},
      {"青禾 软件", "青禾软件", false},
      {"ABC公司", "abc公司", true},
      {"XYZ公司", "xyz公司", true},  // both ends of A-Z fold
      {"@公司", "`公司", false},     // the characters next to them do not
      {"[公司", "{公司", false},
      {"Ａ", "ａ", false},           // only Latin letters fold, as in the database
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.one) + " / " + c.other);
    EXPECT_EQ(customers::nameKey(c.one) == customers::nameKey(c.other), c.same);
  }
}

TEST(CustomerRecordTest, WorkbookRowBecomesACustomerRow) {
  using customers::rowFromWorkbook;
  // Thirteen cells become nineteen columns: cells 0 to 8 keep their places, the postcode in cell 9
  // spreads over columns 9 to 14, cells 10 to 12 move to 15 to 17, and column 18 receives the
  // initials built from the name.
  QStringList full = {" 青禾软件 ",     "755",    "88886666", "深圳",        "广东",
                      "深圳",           "张三",   "1",        "13800138000", "518000",
                      "qh@example.com", "老客户", "中国"};
  EXPECT_EQ(rowFromWorkbook(full),
            QStringList({"青禾软件", "755", "88886666", "深圳", "广东", "深圳", "张三", "1",
                         "13800138000", "5", "1", "8", "0", "0", "0", "qh@example.com", "老客户",
                         "中国", "QHRJ"}));

  // Thirteen empty cells, of which just the name and the postcode are filled.
  QStringList sparse(13);
  sparse[0] = "张三(个人)";
  sparse[9] = "1000";
  QStringList row = rowFromWorkbook(sparse);
  EXPECT_EQ(row[0], "张三(个人)");
  EXPECT_EQ(row.mid(1, 8), QStringList(8, "无"));
  // The postcode fills its places from the left: "1000" takes columns 9 to 12, and the two left
  // over get "无" like any other empty cell.
  EXPECT_EQ(row.mid(9, 6), QStringList({"1", "0", "0", "0", "无", "无"}));
  EXPECT_EQ(row.mid(15, 3), QStringList(3, "无"));
  // Brackets are kept in the initials: 张三 gives ZS and (个人) gives (GR).
  EXPECT_EQ(row[18], "ZS(GR)");

  // Eight characters for six places: the first six, 999077, are used and the final 12 is dropped.
  sparse[9] = "99907712";
  EXPECT_EQ(rowFromWorkbook(sparse).mid(9, 6), QStringList({"9", "9", "9", "0", "7", "7"}));
  // A short row (fewer cells than columns) reads the missing cells as empty.
  EXPECT_EQ(rowFromWorkbook({"甲"}).mid(1, 17), QStringList(17, "无"));
  // Cells holding just a blank count as empty here, while a single filled cell, even the last,
  // makes the row count.
  EXPECT_TRUE(customers::isBlankRow(QStringList(13, " ")));
  EXPECT_FALSE(customers::isBlankRow({"", "", "", "", "", "", "", "", "", "", "", "", "中国"}));
}

// Needs a database in an application folder but no form, hence the plainer base.
class CustomerNameTakenTest : public testing_support::AppFolderTest {};

TEST_F(CustomerNameTakenTest, FindsTheNameAsThePromptsCompareIt) {
  customers_test::addCustomer(customers_test::customer("青禾软件"));
  customers_test::addCustomer(customers_test::customer("O'Neil Trading"));
  auto database = db::Database::open(data::kMainDb);
  // The rowid is handed to nameTaken below as the row to leave out, so that a customer does not
  // clash with its own name.
  const qint64 first =
      database->scalar("select rowid from khb where gsmc = '青禾软件'").toLongLong();
  EXPECT_TRUE(customers::nameTaken(*database, "青禾软件"));
  EXPECT_TRUE(customers::nameTaken(*database, "  青禾软件 "));
  EXPECT_TRUE(customers::nameTaken(*database, "o'neil trading"));
  // The whole name has to match, and % is an ordinary character here, unlike in the query form's
  // search, where it is a wildcard.
  EXPECT_FALSE(customers::nameTaken(*database, "青禾"));
  EXPECT_FALSE(customers::nameTaken(*database, "%"));
  EXPECT_FALSE(customers::nameTaken(*database, "青禾软件", first));  // the row itself
}

}  // namespace

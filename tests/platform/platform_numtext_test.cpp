// Numbers held as text: the SQL function val(), the leading number of a text and the plain
// decimal text of a number.
#include <QVariant>
#include <cmath>

#include "platform/db/database.h"
#include "platform/numtext.h"
#include "support/test_support.h"

using testing_support::AppFolderTest;

namespace {

struct LeadingCase {
  const char* text;
  double expected;
};

// Sign, digits, a decimal part and an exponent are read; blanks, tabs and line feeds inside the
// number are dropped, and anything else (a comma, a letter, a second point) ends it.
const LeadingCase kLeadingCases[] = {
    {"12abc", 12},     {"abc", 0},      {"-3.5x", -3.5},
    {"", 0},           {" 7", 7},       {"\t 8", 8},
    {"1e3", 1000},     {"+4", 4},       {".5", 0.5},
    {"-.25", -0.25},   {"5.", 5},       {"-", 0},
    {".", 0},          {"- 3", -3},     {"  -2.50 ", -2.5},
    {"1,000", 1},      {"００７", 0},   {"0012", 12},
    {"3.14.15", 3.14}, {"12 34", 1234}, {"99999999999999999999", 1e20},
    {"1 000", 1000},   {"1\t000", 1000}, {"1\n000", 1000},
    {"1\r\n000", 1000}, {"1,5", 1},     {" 12 ", 12},
    {"-3", -3},        {"1.5E-2", 0.015}, {"2e+2", 200},
    {"1 e 3", 1000},   {"1e", 1},       {"1ex", 1},
    {"1e+", 1},        {"1e3.5", 1000}, {"e3", 0},
    {"1e-400", 0},     {"12件", 12},    {"3,5 7", 3},
};

// Numbers beyond a double read as an infinity of their sign, so that callers can refuse them.
TEST(NumberText, NumbersBeyondADoubleReadAsInfinite) {
  const QString digits400(400, u'9');
  const std::pair<QString, double> cases[] = {
      {QStringLiteral("1e309"), INFINITY},
      {QStringLiteral("-1e309"), -INFINITY},
      {digits400, INFINITY},
      {QStringLiteral("-") + digits400 + QStringLiteral(".5"), -INFINITY},
      {QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1e100000000000000000000"),
       INFINITY},
      {QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1"), 0},
      {digits400 + QStringLiteral("e-1000"), 0},
      {QStringLiteral("1.7976931348623157e308"), 1.7976931348623157e308},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(num::val(text), expected) << text.left(20).toStdString();
    const QByteArray utf8 = text.toUtf8();
    EXPECT_EQ(num::val(utf8.constData(), int(utf8.size())), expected);
  }
}

TEST(NumberText, LeadingNumberOfText) {
  for (const LeadingCase& c : kLeadingCases) {
    EXPECT_DOUBLE_EQ(num::val(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(num::val(c.text, static_cast<int>(strlen(c.text))), c.expected)
        << c.text;
  }
}

// Whether a text holds a number at all, read as val() reads it.
TEST(NumberText, HasANumberAsValReadsIt) {
  for (const char* with : {"7", "- 5", "\n7", "\t+ 1 000", ".5", "-.25", "1e15", "12件", "0"}) {
    EXPECT_TRUE(num::hasNumber(QString::fromUtf8(with))) << with;
  }
  for (const char* without : {"", "x1", "-", ".", "+ .", "e3", "No.5", "００７", ",5"}) {
    EXPECT_FALSE(num::hasNumber(QString::fromUtf8(without))) << without;
  }
}

TEST(NumberText, PlainDecimalText) {
  const std::pair<double, const char*> cases[] = {
      {100.0, "100"},
      {0.1 + 0.2, "0.3"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {-0.0, "0"},
      {85.5, "85.5"},
      {-114, "-114"},
      {1e-7, "0.0000001"},
      {1e20, "100000000000000000000"},
      {123456.789, "123456.789"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {999999999999999.9, "1000000000000000"},
      {12345678.9 * 100, "1234567890"},
      {1234.56 * 100, "123456"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(num::str(value), QString::fromLatin1(expected)) << value;
  }
  // Nothing beyond a double passes for a number in range; an infinity reads back as itself.
  EXPECT_EQ(num::str(std::nan("")), "NaN");
  for (double edge : {double(INFINITY), -double(INFINITY), 1e200 * 1e200, 1.7e308 + 1.7e308}) {
    EXPECT_NE(num::str(edge), "0") << edge;
    EXPECT_EQ(num::val(num::str(edge)), edge) << edge;
  }
  EXPECT_EQ(num::fixed2(2.0 / 3), "0.67");
  EXPECT_EQ(num::fixed2(-0.001), "0.00");
}

class ValFunctionTest : public AppFolderTest {};

TEST_F(ValFunctionTest, SqlValAgreesWithLeadingNumber) {
  auto db = db::Database::open("numbers.db");
  for (const LeadingCase& c : kLeadingCases) {
    const QVariant v = db->scalar("select val(?)", {QString::fromUtf8(c.text)});
    EXPECT_DOUBLE_EQ(v.toDouble(), c.expected) << c.text;
  }
}

TEST_F(ValFunctionTest, NumbersPassThroughAndNullCountsAsZero) {
  auto db = db::Database::open("numbers.db");
  EXPECT_EQ(db->scalar("select val(7)").toLongLong(), 7);
  EXPECT_EQ(db->scalar("select typeof(val(7))").toString(), "integer");
  EXPECT_DOUBLE_EQ(db->scalar("select val(2.5)").toDouble(), 2.5);
  EXPECT_DOUBLE_EQ(db->scalar("select val(null)").toDouble(), 0.0);
  // Typical uses: numeric comparison of numbers held as text.
  db->exec("create table t (sl text, zdkc text)");
  db->exec("insert into t values ('9', '10'), ('10', '9'), ('abc', '1'), ('', '')");
  EXPECT_EQ(db->scalar("select count(*) from t where val(sl) < val(zdkc)").toInt(), 2);
  EXPECT_EQ(db->scalar("select count(*) from t where val(sl) = 10").toInt(), 1);
}

TEST_F(ValFunctionTest, StatementTextOfEachStorageClass) {
  auto db = db::Database::open("numbers.db");
  db::Statement s(*db, "select null, 100.0, 0.1 + 0.2, 42, 'abc', -1e-3, 1e308 * 10");
  ASSERT_TRUE(s.step());
  EXPECT_EQ(s.text(0), "");
  EXPECT_TRUE(s.isNull(0));
  EXPECT_EQ(s.text(1), "100");
  EXPECT_EQ(s.text(2), "0.3");
  EXPECT_EQ(s.text(3), "42");
  EXPECT_EQ(s.text(4), "abc");
  EXPECT_EQ(s.text(5), "-0.001");
  EXPECT_EQ(s.text(6), "1e999");  // an infinity stays one when read back, never 0
  EXPECT_FALSE(s.value(0).isValid());
  EXPECT_EQ(s.value(3).typeId(), QMetaType::LongLong);
  EXPECT_EQ(s.value(1).typeId(), QMetaType::Double);
}

}  // namespace

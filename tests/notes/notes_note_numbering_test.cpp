#include <gtest/gtest.h>

#include "notes/note_numbering.h"
#include "platform/numtext.h"
#include "support/main_db_test.h"

namespace {

// The number after the last: above it by its value, as the books compare numbers, and never the
// same text; none where the last is past what the program counts exactly (16 digits or more,
// beyond a double), so that no number is ever given below or equal to the one before it.
TEST(NoteNumbering, ProposesTheLastSystemNumberPlusOneAndNoneWhereItCannotCountOn) {
  const QString manyDigits(400, QLatin1Char('7'));
  const std::pair<QString, QString> cases[] = {
      {"1234", "1235"},
      {"0099", "100"},
      {"", "1"},
      {"A12", "1"},
      {"x1", "1"},
      {"NaN", "1"},
      {"12号", "13"},
      {"35", "36"},
      {"12.5", "13.5"},
      {" 7", "8"},
      {"+5", "6"},
      {"1 000", "1001"},
      {"-3", "-2"},
      {"-0.5", "0.5"},
      {"1e3", "1001"},
      {"0.1234567890123456", "1.12345678901235"},
      {"99999999999998", "99999999999999"},
      {"999999999999998.75", "1000000000000000"},
      {"999999999999999", "1000000000000000"},
      {"-999999999999999", "-999999999999998"},
      {"1000000000000000", ""},
      {"1000000000000001", ""},
      {"2026121500000001", ""},
      {"9007199254740992", ""},
      {"9007199254740993", ""},
      {"-1000000000000000", ""},
      {"1e15", ""},
      {"1e999", ""},
      {"-1e999", ""},
      {manyDigits, ""},
      {manyDigits + ".5", ""},
      {"1" + QString(400, QLatin1Char('0')) + "号", ""},
  };
  for (const auto& [last, next] : cases) {
    SCOPED_TRACE(last.left(40).toStdString());
    const QString given = notes::NextNoteNumber(last);
    EXPECT_EQ(given, next);
    if (given.isEmpty()) continue;
    EXPECT_GT(num::val(given), num::val(last));
    // The number given goes on in turn, above it again.
    const QString after = notes::NextNoteNumber(given);
    EXPECT_TRUE(after.isEmpty() || num::val(after) > num::val(given)) << after.toStdString();
  }
}

TEST(NoteNumbering, ANumberBoxGoesOnFromItsOwnNumberOrTheSystemNumber) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"800", "36", "801"},  {"-3", "36", "-2"},  {"", "36", "36"},
      {"No.5", "36", "36"},  {"0", "36", "1"},    {"999999999999999", "36", "1000000000000000"},
      {"1e999", "36", ""},   {"1000000000000000", "36", ""}, {"2026121500000001", "36", ""},
      // Read as num::val() reads a number: its sign and the blanks inside it.
      {"- 5", "36", "-4"},   {"\n7", "36", "8"},  {"+ 1 000", "36", "1001"}, {"-", "36", "36"},
  };
  for (auto [number, fallback, next] : cases) {
    EXPECT_EQ(notes::advanceNoteNumber(QString::fromUtf8(number), QString::fromUtf8(fallback)), QString::fromUtf8(next))
        << number;
  }
}

TEST(NoteNumbering, ANumberPastThoseInDoubtIsNoneWhereOneOfThemCannotBeCountedOn) {
  const std::tuple<QString, QStringList, QString> cases[] = {
      {"5", {"7"}, "8"},
      {"9", {"2", "3"}, "9"},
      {"5", {}, "5"},
      {"5", {"1e999"}, ""},
      {"5", {"2026121500000001"}, ""},
      {"5", {"999999999999999"}, "1000000000000000"},
      {"", {"7"}, ""},
      {"1e999", {}, ""},
  };
  for (const auto& [proposed, taken, next] : cases) {
    EXPECT_EQ(notes::numberPast(proposed, taken), next) << proposed.toStdString() << " " << taken.join(',').toStdString();
  }
}

TEST(NoteNumbering, CountsExactlyOnlyNumbersOfFifteenDigitsOrFewer) {
  for (const char* counted : {"", "abc", "NaN", "0", "-7", "999999999999999", "-999999999999999", "12.5", "1e14",
                              "\t-123456789012345", "1,5", "1,5555555555555555", "- 999 999 999 999 999"}) {
    EXPECT_TRUE(notes::countsExactly(QString::fromUtf8(counted))) << counted;
  }
  for (const char* refused :
       {"1000000000000000", "2026121500000001", "9007199254740993", "1e999", "-1e999", "1e15", "-1000000000000000",
        "- 1234567890123456", "+ 1 234 567 890 123 456", "\n1234567890123456", "1 e 15"}) {
    EXPECT_FALSE(notes::countsExactly(QString::fromUtf8(refused))) << refused;
  }
}

// The number a print goes under: every search ends, within the rows of the table and the numbers
// in doubt, and gives a number above every taken one or says why it gives none.
class FreeNumberTest : public testing_support::MainDbTest {
 protected:
  void save(const QStringList& numbers) {
    for (const QString& n : numbers) db_->exec("insert into ckb (shdxtbh) values (?)", {n});
  }
  QString freeNumber(const QString& number, const QStringList& inDoubt = {}) {
    return notes::freeNumber(*db_, "ckb", "shdxtbh", number, inDoubt);
  }
  // The refusal's text, empty where a number was given.
  QString refusal(const QString& number, const QStringList& inDoubt = {}) {
    try {
      freeNumber(number, inDoubt);
    } catch (const notes::NoFreeNumber& e) {
      return QString::fromUtf8(e.what());
    }
    return {};
  }
};

TEST_F(FreeNumberTest, GivesTheNumberOrTheNextFreeOnePastTheLastAndThoseInDoubt) {
  save({"1", "2", "3", "5"});
  EXPECT_EQ(freeNumber("4"), "4");
  EXPECT_EQ(freeNumber("3"), "6");
  EXPECT_EQ(freeNumber("3", {"6", "7"}), "8");
  EXPECT_EQ(freeNumber("9", {"9"}), "10");
  EXPECT_EQ(freeNumber("003"), "6");
  save({"999999999999998"});
  EXPECT_EQ(freeNumber("3"), "999999999999999");
}

TEST_F(FreeNumberTest, ANumberPastExactCountingIsRefusedAndNeverLoops) {
  const QString manyDigits(400, QLatin1Char('9'));
  for (const QString& typed : {QString("1000000000000000"), QString("1e999"), QString("2026121500000001"),
                               QString("9007199254740993"), QString("-1e999"), manyDigits}) {
    SCOPED_TRACE(typed.left(40).toStdString());
    EXPECT_EQ(refusal(typed), QString("单号%1太大：程序只能准确计数15位以内的单号，请输入15位以内的单号。").arg(typed));
  }
  // The last saved number, or the number after it, beyond exact counting: the taken number has no
  // free one after it, and the search says so instead of giving the same number again.
  for (const QString& last : {QString("1000000000000000"), QString("1e999"), QString("2026121500000001"),
                              QString("9007199254740993"), QString("999999999999999"), manyDigits}) {
    SCOPED_TRACE(last.left(40).toStdString());
    db_->exec("delete from ckb");
    save({"5", last});
    EXPECT_EQ(refusal("5"), "单号5已被别的单据用了，它后面的单号超出了15位，程序无法准确计数，没有空着的单号可用。");
    EXPECT_EQ(refusal("7", {"7", "1e999"}),
              "单号7已被别的单据用了，它后面的单号超出了15位，程序无法准确计数，没有空着的单号可用。");
  }
}

}  // namespace

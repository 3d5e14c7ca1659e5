// The catalogue record: serial numbers in rowid order, rows by position, initials, the initials
// search with quotes, wildcards and letter case, and entry dates.
#include <gtest/gtest.h>

#include "platform/db/datasource.h"
#include "products/catalogue.h"
#include "products_fixture.h"

namespace products_test {
namespace {

using namespace products;

// Only a number at the front counts. Leading blanks are skipped, so " 41号" gives 42; text without
// such a number counts as zero, so "A7" and "" both give 1. A fraction is kept: 9.5 becomes 10.5.
TEST(CatalogueRecord, FollowingSerialTakesTheLeadingNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"12", "13"}, {"A7", "1"}, {"", "1"}, {"9.5", "10.5"}, {" 41号", "42"}, {"-1", "0"},
  };
  for (const auto& [serial, next] : cases) {
    EXPECT_EQ(followingSerial(QString::fromUtf8(serial)), QString::fromUtf8(next)) << serial;
  }
}

TEST(CatalogueRecord, ColumnsAndSpareTexts) {
  EXPECT_EQ(columnNames().size(), kColumnCount);
  // Adding 9 to the first spare column's index must land on the tenth, so the spare columns have
  // to stay next to each other and in order.
  EXPECT_EQ(columnNames()[kPmbz1 + 9], "pmbz10");
  EXPECT_EQ(spareTexts().front(), "备注一");
}

TEST(CatalogueRecord, InitialsOnePerCharacter) {
  EXPECT_EQ(initialsOf("铜线"), "TX");
  EXPECT_EQ(initialsOf("螺丝钉"), "LSD");
  // Letters, digits and blanks that are already Latin pass through unchanged.
  EXPECT_EQ(initialsOf("M4 螺栓"), "M4 LS");
}

TEST(CatalogueRecord, EntryDatesInTheFormsWrittenBefore) {
  // A day that does not exist, such as 30 February, gives a null date like any unreadable text; it
  // does not roll over into March.
  const std::pair<const char*, QDate> cases[] = {
      {"2024-03-05", QDate(2024, 3, 5)},
      {"2024/3/5", QDate(2024, 3, 5)},
      {"2024-3-5", QDate(2024, 3, 5)},
      {" 2024.12.31 ", QDate(2024, 12, 31)},
      {"", QDate()},
      {"暂无", QDate()},
      {"2024-02-30", QDate()},
  };
  for (const auto& [text, date] : cases) {
    EXPECT_EQ(parseEntryDate(QString::fromUtf8(text)), date) << text;
  }
  EXPECT_EQ(entryDateText(QDate(2024, 3, 5)), "2024-03-05");
}

class CatalogueSearch : public CatalogueTest {};

TEST_F(CatalogueSearch, LastSerialIsTheLastRowInRowidOrderNotTheLargest) {
  db::DataSource list(db_);
  list.open(kAllProducts);
  // An empty table gives an empty text, which followingSerial turns into "1".
  EXPECT_EQ(lastSerialNumber(list), "");
  add({"12", "A", "甲", "1", "个", "", "", "", "", ""});
  add({"3", "B", "乙", "1", "个", "", "", "", "", ""});
  list.open(kAllProducts);
  EXPECT_EQ(lastSerialNumber(list), "3");
}

TEST_F(CatalogueSearch, InitialsSearchBindsTheTextKeepsWildcardsAndIgnoresCase) {
  addThree();
  add({"4", "D1", "奥'数", "x", "本", "", "", "", "", "A'S"});
  db::DataSource list(db_);
  struct Case {
    const char* text;
    QStringList items;  // hh of the matches in table order
  };
  // The text may match anywhere in the initials: "x" finds TX. "_S" needs one character before the
  // S, so it finds LSD, LS and A'S. The last case is searched for as plain text and matches
  // nothing.
  const Case cases[] = {
      {"ls", {"B7", "C3"}},
      {"LS", {"B7", "C3"}},
      {"lSd", {"B7"}},
      {"'", {"D1"}},
      {"A'S", {"D1"}},
      {"%", {"A01", "B7", "C3", "D1"}},
      {"", {"A01", "B7", "C3", "D1"}},
      {"_S", {"B7", "C3", "D1"}},
      {"x", {"A01"}},
      {"q", {}},
      {"' or 1=1 --", {}},
  };
  for (const Case& c : cases) {
    const bool found = searchByInitials(list, QString::fromUtf8(c.text));
    QStringList items;
    for (list.moveFirst(); !list.eof(); list.moveNext()) items << list.field("hh");
    EXPECT_EQ(items, c.items) << c.text;
    EXPECT_EQ(found, !c.items.isEmpty()) << c.text;
  }
  listAll(list);
  EXPECT_EQ(list.recordCount(), 4);
  EXPECT_EQ(rows().size(), 4u);  // nothing was changed by a search
}

}  // namespace
}  // namespace products_test

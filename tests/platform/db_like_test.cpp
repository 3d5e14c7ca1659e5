// The one search rule: a typed % and _ are wildcards, a backslash and a quote stand for themselves.
#include "platform/db/datasource.h"
#include "platform/db/like.h"
#include "support/test_support.h"
#include "data/files.h"

namespace {

// Seeds one table with near-identical names, then searches it through a data source, so each
// expected list shows exactly which rows a condition lets through.
class LikeTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    auto database = db::Database::open(data::kMainDb);
    for (const char* name : {"ab", "a%b", "a_b", "a\\b", "a'b", "axb", "axxb", "ba", "AB"}) {
      // The name is bound, not spliced into the SQL, so the quote in a'b cannot end the literal.
      database->exec("insert into khb (gsmc) values (?)", {QString::fromUtf8(name)});
    }
  }
  // List equality is order-sensitive and no sort is requested here, so the expected lists follow
  // the insertion order in SetUp.
  QStringList found(const db::Condition& condition) {
    db::DataSource ds(data::kMainDb);
    ds.open(db::RecordSource{"khb", {}, {}}.where(condition));
    QStringList names;
    for (ds.moveFirst(); !ds.eof(); ds.moveNext()) names << ds.field("gsmc");
    return names;
  }
};

TEST_F(LikeTest, TypedPercentAndUnderscoreAreWildcardsEverythingElseIsItself) {
  const QStringList all{"ab", "a%b", "a_b", "a\\b", "a'b", "axb", "axxb", "ba", "AB"};
  struct Case {
    const char* typed;
    QStringList contains;
  };
  // For example, a_b wants exactly one character between the letters: axb matches, while ab has
  // none and axxb has two.
  const Case cases[] = {
      {"%", all},
      {"_", all},
      {"\\", {"a\\b"}},
      {"'", {"a'b"}},
      {"a%b", {"ab", "a%b", "a_b", "a\\b", "a'b", "axb", "axxb", "AB"}},
      {"a_b", {"a%b", "a_b", "a\\b", "a'b", "axb"}},
      {"a\\b", {"a\\b"}},
      {"a'b", {"a'b"}},
      {"ab", {"ab", "AB"}},  // Latin letters in either case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(found(db::contains("gsmc", QString::fromUtf8(c.typed))), c.contains);
  }
  // Two underscores need two characters after the a, which drops ab and AB.
  EXPECT_EQ(found(db::beginsWith("gsmc", "a__")), (QStringList{"a%b", "a_b", "a\\b", "a'b", "axb", "axxb"}));
  EXPECT_EQ(found(db::beginsWith("gsmc", "b")), QStringList{"ba"});
  EXPECT_EQ(found(db::endsWith("gsmc", "\\b")), QStringList{"a\\b"});
  EXPECT_EQ(found(db::endsWith("gsmc", "%a")), QStringList{"ba"});
}

}  // namespace

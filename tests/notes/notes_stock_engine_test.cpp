// The stock engines on their own: what a plan finds and asks, and what booking it writes.
#include <QStringList>
#include <atomic>
#include <thread>

#include "notes/note_store.h"
#include "notes/stock_engine.h"
#include "platform/db/database.h"
#include "support/test_support.h"
#include "data/files.h"

namespace {

using notes::Note;
using notes::NoteLine;
using notes::StockStep;

class StockEngineTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    db_ = db::Database::open(data::kMainDb);
    addItem("A01", "螺丝", "M6", "100", "0.5", "50", "常用");
    addItem("012", "扳手", "12寸", "3", "30", "100", "");
    addItem("Z0", "空货", "", "2", "4", "8", "旧备注");
  }
  void addItem(const QString& hh, const QString& pm, const QString& gg, const QString& sl,
               const QString& dj, const QString& je, const QString& bz) {
    db_->exec("insert into kcb (kcxtbh, hh, pm, gg, dw, sl, dj, je, bz, rkrq) "
              "values ('1', ?, ?, ?, '个', ?, ?, ?, ?, '2024-01-01')",
              {hh, pm, gg, sl, dj, je.toDouble(), bz});
  }
  // A line typed by hand (nothing picked), or picked when `hiddenName` is given.
  static NoteLine line(const QString& hh, const QString& qty, const QString& price,
                       const QString& nameAndSpecification = "货品", const QString& hiddenName = {},
                       const QString& hiddenSpecification = {}, const QString& initials = {}) {
    NoteLine l;
    l.hh = hh;
    l.nameAndSpecification = nameAndSpecification;
    l.unit = "个";
    l.qty = qty;
    l.price = price;
    l.amount = notes::lineAmount(qty, price);
    l.remark = "新备注";
    l.hiddenName = hiddenName;
    l.hiddenSpecification = hiddenSpecification;
    l.hiddenInitials = initials;
    return l;
  }
  static Note note(std::vector<NoteLine> lines) {
    Note n;
    n.header.systemNumber = "58";
    n.header.date = "2024-05-06";
    n.header.maker = "张三";
    n.lines = std::move(lines);
    return n;
  }
  QStringList row(const QString& hh, const QString& columns = "sl, je, dj, rkrq, bz") {
    db::Statement s(*db_, "select " + columns + " from kcb where hh = ?", {hh});
    QStringList out;
    if (s.step()) {
      for (int i = 0; i < s.columnCount(); ++i) out << s.text(i);
    }
    return out;
  }
  QString kcb() {
    QStringList all;
    db::Statement s(*db_, "select * from kcb order by rowid");
    while (s.step()) {
      for (int i = 0; i < s.columnCount(); ++i) all << s.text(i);
    }
    return all.join('|');
  }
  // Plans (answering every question with `answer`, noting the lines asked about), checks that
  // the plan changed nothing, then books it.
  notes::StockPlan run(const notes::StockEngine& engine, const Note& n, bool answer = true) {
    asked_.clear();
    const QString before = kcb();
    notes::StockPlan plan = engine.plan(*db_, n, [this, answer](int line) {
      asked_.push_back(line);
      return answer;
    });
    EXPECT_EQ(kcb(), before) << "a plan only reads";
    db::Transaction t(*db_);
    engine.book(*db_, plan);
    t.commit();
    return plan;
  }

  std::shared_ptr<db::Database> db_;
  std::vector<int> asked_;
};

TEST_F(StockEngineTest, StockOutLowersTheRunningStockAndRefusesAboveIt) {
  // Two lines of one item see the stock fall; an item number is taken as written.
  notes::StockPlan plan = run(notes::stockOut(), note({line("012", "2", "35"), line(" 012 ", "1", "35"),
                                                      line("12", "1", "1")}));
  ASSERT_EQ(plan.steps.size(), 3u);
  EXPECT_EQ(plan.steps[1].stock, 1);
  EXPECT_EQ(plan.steps[2].kind, StockStep::Missing);
  EXPECT_EQ(asked_, std::vector<int>{3});
  EXPECT_EQ(row("012", "sl, je, typeof(je), dj"), (QStringList{"0", "0", "real", "30"}));
  EXPECT_FALSE(kcb().contains("|12|"));  // nothing is added whatever the answer

  // Above the running stock: the plan ends with the refusal.
  plan = run(notes::stockOut(), note({line("A01", "60", "1"), line("A01", "41", "1")}));
  ASSERT_NE(plan.refusal(), nullptr);
  EXPECT_EQ(plan.refusal()->line, 2);
  EXPECT_EQ(plan.refusal()->stock, 40);
  EXPECT_EQ(notes::stockOutRefusal(2), "2出库数量不能大于库存数量");
}

TEST_F(StockEngineTest, StockInRaisesStockAndValueAndAveragesThePrice) {
  run(notes::stockIn(), note({line("A01", "20", "1"), line("012", "1", "10")}));
  // 100 + 20 = 120, 50 + 20 = 70, 70 / 120 = 0.583…
  EXPECT_EQ(row("A01"), (QStringList{"120", "70", "0.58", "2024-05-06", "新备注"}));
  EXPECT_EQ(row("A01", "typeof(je)"), QStringList{"real"});
  // 3 + 1 = 4, 100 + 10 = 110: 27.50 with two decimals.
  EXPECT_EQ(row("012"), (QStringList{"4", "110", "27.50", "2024-05-06", "新备注"}));
  EXPECT_TRUE(asked_.empty());

  // The stocktaking gain note keeps the rows' remarks.
  run(notes::stockInKeepingRemarks(), note({line("A01", "1", "1")}));
  EXPECT_EQ(row("A01", "sl, bz"), (QStringList{"121", "新备注"}));
  run(notes::stockInKeepingRemarks(), note({line("Z0", "1", "1")}));
  EXPECT_EQ(row("Z0", "sl, bz"), (QStringList{"3", "旧备注"}));
}

TEST_F(StockEngineTest, AStockThatStaysZeroKeepsItsPrice) {
  // 2 − 2 = 0: no average to compute, the price stays; the value still moves.
  run(notes::stockIn(), note({line("Z0", "-2", "3")}));
  EXPECT_EQ(row("Z0", "sl, je, dj"), (QStringList{"0", "2", "4"}));
  // From 0 on, the next stock-in averages again.
  run(notes::stockIn(), note({line("Z0", "4", "2")}));
  EXPECT_EQ(row("Z0", "sl, je, dj"), (QStringList{"4", "10", "2.50"}));
}

// The average price of a known item after a stock-in, from its stored stock, value and price.
TEST_F(StockEngineTest, TheAveragePriceFollowsEveryStockIn) {
  const struct {
    const char* what;
    const char *sl, *je, *dj;  // stored
    std::vector<std::pair<const char*, const char*>> lines;  // quantity, unit price
    const char *newSl, *newJe, *newDj;
  } cases[] = {
      {"first stock-in", "0", "0", "暂无", {{"4", "2.5"}}, "4", "10", "2.50"},
      {"stock back to 0", "2", "8", "4", {{"-2", "4"}}, "0", "0", "4"},
      {"stays 0 with no quantity", "0", "0", "7", {{"0", "3"}}, "0", "0", "7"},
      {"mixed prices", "3", "30", "10", {{"2", "12"}, {"5", "9.9"}}, "10", "103.5", "10.35"},
      {"a third", "0", "0", "", {{"3", "3.3333333"}}, "3", "9.9999999", "3.33"},
      {"price 暂无", "2", "10", "5", {{"3", "暂无"}}, "5", "10", "2.00"},
      {"value unreadable", "1", "", "5", {{"1", "6"}}, "2", "6", "3.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("delete from kcb where hh = 'P1'");
    const QString je = QString::fromUtf8(c.je);
    db_->exec("insert into kcb (hh, sl, je, dj) values ('P1', ?, ?, ?)",
              {c.sl, je.isEmpty() ? QVariant() : QVariant(je.toDouble()), QString::fromUtf8(c.dj)});
    std::vector<NoteLine> lines;
    for (auto [qty, price] : c.lines) lines.push_back(line("P1", qty, price));
    run(notes::stockIn(), note(lines));
    EXPECT_EQ(row("P1", "sl, je, dj"), (QStringList{c.newSl, c.newJe, c.newDj}));
  }
}

TEST_F(StockEngineTest, StockInRefusesALineWithoutItemNumberBeforeAskingAnything) {
  const QString before = kcb();
  const notes::StockPlan plan =
      run(notes::stockIn(), note({line("N9", "3", "1"), line("A01", "1", "1"), line(" ", "2", "1")}));
  ASSERT_NE(plan.refusal(), nullptr);
  EXPECT_EQ(plan.refusal()->kind, StockStep::NoItemNumber);
  EXPECT_EQ(plan.refusal()->line, 3);
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(kcb(), before);
}

TEST_F(StockEngineTest, YesAddsTheItemAndALaterLineBooksOntoIt) {
  // Line 1 picked from the catalogue, line 2 the same item typed by hand.
  run(notes::stockIn(), note({line("N9", "3", "12.5", "铜线2.5", "铜线", "2.5", "TX"),
                              line("N9", "2", "10")}));
  EXPECT_EQ(asked_, std::vector<int>{1});
  db::Statement s(*db_, "select * from kcb where hh = 'N9'");
  ASSERT_TRUE(s.step());
  QStringList values;
  for (int i = 0; i < s.columnCount(); ++i) values << s.text(i);
  // 3 + 2 = 5 in stock, 37.5 + 20 = 57.5 in value, 11.50 the average.
  QStringList expected{"58",   "N9",     "铜线", "2.5",        "个", "5", "11.50",
                       "57.5", "新备注", "张三", "2024-05-06", "TX", "1", "9999"};
  for (int i = 1; i <= 10; ++i) expected << QString("byzd%1").arg(i);
  EXPECT_EQ(values, expected);
  EXPECT_FALSE(s.step());  // one row for the item
}

TEST_F(StockEngineTest, ANewRowTakesTheShownNameAndItsInitialsWhenTypedByHand) {
  // Picked as 铜线 and then overtyped: the row holds what the line shows.
  run(notes::stockIn(), note({line("N7", "2", "3", "青禾电线", "铜线", "2.5", "TX")}));
  EXPECT_EQ(row("N7", "pm, gg, kczjm, sl, dj, je"),
            (QStringList{"青禾电线", "", "QHDX", "2", "3", "6"}));
}

TEST_F(StockEngineTest, NoAddsNothingAndTheNextLineOfTheItemAsksAgain) {
  const QString before = kcb();
  const notes::StockPlan plan =
      run(notes::stockIn(), note({line("N9", "3", "1"), line("N9", "2", "1")}), false);
  EXPECT_EQ(asked_, (std::vector<int>{1, 2}));
  EXPECT_EQ(plan.steps[0].kind, StockStep::Missing);
  EXPECT_EQ(kcb(), before);
}

// An item number is compared without its surrounding blanks on both sides, and otherwise exactly;
// a new row holds the number the lookup used, so the next note finds it without asking again.
TEST_F(StockEngineTest, ItemNumbersAreComparedWithoutTheirSurroundingBlanks) {
  addItem(" B05 ", "垫片", "", "10", "1", "10", "");  // a row stored with its blanks
  const struct {
    const char* typed;
    bool found;
  } cases[] = {{"B05", true}, {" B05", true}, {"B05  ", true}, {"b05", false}, {"B 05", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const notes::StockPlan plan = run(notes::stockOut(), note({line(c.typed, "1", "1")}), false);
    ASSERT_EQ(plan.steps.size(), 1u);
    EXPECT_EQ(plan.steps[0].kind, c.found ? StockStep::Booked : StockStep::Missing);
  }
  EXPECT_EQ(row(" B05 ", "sl"), QStringList{"7"});

  // Stock-in: the row with blanks takes the stock; a new item typed with blanks is stored
  // without them, and both forms of its number book onto that one row.
  run(notes::stockIn(), note({line("B05 ", "3", "1"), line("N5 ", "2", "1")}));
  EXPECT_EQ(asked_, std::vector<int>{2});
  EXPECT_EQ(row(" B05 ", "sl"), QStringList{"10"});
  EXPECT_EQ(row("N5", "sl"), QStringList{"2"});
  run(notes::stockIn(), note({line(" N5", "1", "1"), line("N5", "1", "1")}));
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(row("N5", "sl"), QStringList{"4"});
  db::Statement count(*db_, "select count(*) from kcb where trim(hh) in ('B05', 'N5')");
  ASSERT_TRUE(count.step());
  EXPECT_EQ(count.text(0), "2");

  // The lookup stays on an index.
  db::Statement plan(*db_, "explain query plan select rowid from kcb where trim(hh) = ?", {"B05"});
  QString detail;
  while (plan.step()) detail += plan.text(3);
  EXPECT_TRUE(detail.contains("USING INDEX")) << detail.toStdString();
}

TEST_F(StockEngineTest, NoStockTouchesNothing) {
  const QString before = kcb();
  const notes::StockPlan plan = run(notes::noStock(), note({line("X1", "1", "1")}));
  EXPECT_TRUE(plan.steps.empty());
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(kcb(), before);
}

// Two connections on one file: a note planned on one while the other books stays exact, because
// the booking reads the stock inside its own write transaction.
TEST_F(StockEngineTest, ANoteBookedMeanwhileOnAnotherConnectionIsNeverOverwritten) {
  auto other = db::Database::open(data::kMainDb);
  struct Case {
    const notes::StockEngine* engine;
    const char* first;   // quantity on this connection, planned first and booked last
    const char* second;  // quantity on the other connection, planned and booked in between
    QStringList expected;  // sl, je, dj of A01 (100 at 0.5, value 50)
  } cases[] = {
      {&notes::stockOut(), "30", "20", {"50", "25", "0.5"}},       // 100 - 20 - 30 at 0.5
      {&notes::stockIn(), "10", "30", {"140", "70", "0.50"}},      // 100 + 30 + 10, 50 + 15 + 5
  };
  for (const Case& c : cases) {
    db_->exec("update kcb set sl = '100', je = 50, dj = '0.5' where hh = 'A01'");
    const notes::StockPlan mine = c.engine->plan(*db_, note({line("A01", c.first, "0.5")}), {});
    const notes::StockPlan theirs = c.engine->plan(*other, note({line("A01", c.second, "0.5")}), {});
    {
      db::Transaction t(*other);
      c.engine->book(*other, theirs);
      t.commit();
    }
    db::Transaction t(*db_);
    c.engine->book(*db_, mine);
    t.commit();
    EXPECT_EQ(row("A01", "sl, je, dj"), c.expected);
  }
}

// A stock-out planned while the stock covered it, booked after another note took that stock: the
// booking refuses inside the transaction and nothing of the note is written.
TEST_F(StockEngineTest, AStockOutTheStockNoLongerCoversIsRefusedWhenBooked) {
  auto other = db::Database::open(data::kMainDb);
  const notes::StockPlan mine =
      notes::stockOut().plan(*db_, note({line("012", "1", "35"), line("A01", "80", "1")}), {});
  ASSERT_EQ(mine.refusal(), nullptr);
  other->exec("update kcb set sl = '50' where hh = 'A01'");  // another note took 50
  const QString before = kcb();
  {
    db::Transaction t(*db_);
    try {
      notes::stockOut().book(*db_, mine);
      ADD_FAILURE() << "booked 80 of a stock of 50";
    } catch (const notes::BookingRefused& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains("第2行")) << e.what();
    }
  }
  EXPECT_EQ(kcb(), before);  // line 1 rolled back with the rest
}

// A result beyond a double (a new stock, value or average) refuses the note in the plan, before
// anything changes, and again in the booking should the stock have grown meanwhile; it is never
// written as 0.
TEST_F(StockEngineTest, AResultBeyondADoubleRefusesTheNote) {
  struct Case {
    const char* what;
    const notes::StockEngine* engine;
    const char* stock;  // sl of A01 before
    std::vector<NoteLine> lines;
  };
  const Case cases[] = {
      {"two stock-ins of 1.7e308", &notes::stockIn(), "100",
       {line("A01", "1.7e308", "0"), line("A01", "1.7e308", "0")}},
      {"stock-out value beyond", &notes::stockOut(), "1e300", {line("A01", "1", "1e10")}},
      {"stock typed as 1e309", &notes::stockIn(), "1e309", {line("A01", "1", "1")}},
      {"stock-out of a stock of 1e309", &notes::stockOut(), "1e309", {line("A01", "1", "1")}},
      {"average beyond", &notes::stockIn(), "-1", {line("A01", "1.0000000001", "1e300")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("update kcb set sl = ?, je = 50 where hh = 'A01'", {QString(c.stock)});
    const QString before = kcb();
    const notes::StockPlan plan = c.engine->plan(*db_, note(c.lines), {});
    ASSERT_NE(plan.refusal(), nullptr);
    EXPECT_EQ(plan.refusal()->kind, StockStep::OutOfRange);
    EXPECT_EQ(kcb(), before);
  }
  EXPECT_TRUE(notes::outOfRangeRefusal(2).contains("超出了数字的范围"));

  // Planned within range, then the stock grew beyond: the booking refuses.
  db_->exec("update kcb set sl = '100', je = 50 where hh = 'A01'");
  const notes::StockPlan plan = notes::stockIn().plan(*db_, note({line("A01", "1.7e308", "0")}), {});
  ASSERT_EQ(plan.refusal(), nullptr);
  db_->exec("update kcb set sl = '1.7e308' where hh = 'A01'");
  const QString before = kcb();
  {
    db::Transaction t(*db_);
    EXPECT_THROW(notes::stockIn().book(*db_, plan), notes::BookingRefused);
  }
  EXPECT_EQ(kcb(), before);
}

// Two connections booking notes side by side in two threads, each note a stock-out of one unit
// and its rows: every unit is deducted and every note is saved.
TEST_F(StockEngineTest, TwoConnectionsBookingSideBySideKeepTheStockExact) {
  constexpr int kNotesEach = 150;
  std::atomic<int> failures{0};
  auto clerk = [&failures](int first) {
    try {
      auto db = db::Database::open(data::kMainDb);
      for (int n = 0; n < kNotesEach; ++n) {
        Note one = note({line("A01", "1", "0.5")});
        one.header.systemNumber = one.header.number = QString::number(first + n);
        const notes::StockPlan plan = notes::stockOut().plan(*db, one, {});
        db::Transaction t(*db);
        notes::stockOut().book(*db, plan);
        notes::NoteStore(*db, "ckb").write(one);
        t.commit();
      }
    } catch (const std::exception&) {
      ++failures;
    }
  };
  db_->exec("update kcb set sl = '1000', je = 500 where hh = 'A01'");
  std::thread a(clerk, 1), b(clerk, 1001);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(row("A01", "sl, je"), (QStringList{"700", "350"}));
  EXPECT_EQ(db_->scalar("select count(*) from ckb where hh = 'A01'").toInt(), 2 * kNotesEach);
}

}  // namespace

// Data sources: membership and order of the last open(), moves, fields, changes, grids.
#include <sqlite3.h>

#include <QDate>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <functional>

#include "platform/db/datasource.h"
#include "platform/program_error.h"
#include "support/test_support.h"
#include "data/files.h"

using testing_support::AppFolderTest;

namespace {

class DataSourceTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    db_ = db::Database::open(data::kMainDb);
  }
  void addCustomers(const QStringList& names) {
    for (const QString& name : names) db_->exec("insert into khb (gsmc) values (?)", {name});
  }
  // The gsmc of every member, walking from the first to eof.
  static QStringList walk(db::DataSource& ds, const QString& column = "gsmc") {
    QStringList seen;
    for (ds.moveFirst(); !ds.eof(); ds.moveNext()) seen << ds.field(column);
    return seen;
  }
  std::shared_ptr<db::Database> db_;
};

TEST_F(DataSourceTest, MovesOverTheRowsInTheirOrder) {
  addCustomers({"甲", "乙", "丙", "丁"});
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"khb"});
  EXPECT_EQ(ds.field("gsmc"), "甲");  // the first row is current after opening
  EXPECT_FALSE(ds.eof());
  EXPECT_FALSE(ds.bof());
  EXPECT_EQ(ds.recordCount(), 4);
  EXPECT_EQ(walk(ds), (QStringList{"甲", "乙", "丙", "丁"}));
  EXPECT_TRUE(ds.eof());
  EXPECT_FALSE(ds.bof());
  EXPECT_EQ(ds.field("gsmc"), "");
  EXPECT_EQ(ds.position(), -1);
  ds.moveNext();  // nothing happens at eof
  EXPECT_TRUE(ds.eof());
  ds.movePrevious();  // back from eof to the last row
  EXPECT_EQ(ds.field("gsmc"), "丁");
  EXPECT_EQ(ds.position(), 3);

  ds.moveLast();
  EXPECT_EQ(ds.field(0), "丁");
  ds.movePrevious();
  EXPECT_EQ(ds.field("GSMC"), "丙");
  EXPECT_EQ(ds.position(), 2);
  ds.moveFirst();
  ds.movePrevious();
  EXPECT_TRUE(ds.bof());
  EXPECT_FALSE(ds.eof());
  ds.movePrevious();
  EXPECT_TRUE(ds.bof());
  ds.moveNext();
  EXPECT_EQ(ds.field("gsmc"), "甲");

  EXPECT_TRUE(ds.moveTo(2));
  EXPECT_EQ(ds.field("gsmc"), "丙");
  EXPECT_FALSE(ds.moveTo(4));
  EXPECT_EQ(ds.field("gsmc"), "丙");  // a failed moveTo leaves the current record
  const qint64 second = db_->scalar("select rowid from khb where gsmc = '乙'").toLongLong();
  EXPECT_TRUE(ds.moveToRowid(second));
  EXPECT_EQ(ds.rowid(), second);
  EXPECT_EQ(ds.position(), 1);
  EXPECT_THROW(ds.field("nosuchcolumn"), platform::ProgramError);
  EXPECT_THROW(ds.field(19), platform::ProgramError);
}

TEST_F(DataSourceTest, EmptyTablesWork) {
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"ckb"});
  EXPECT_TRUE(ds.eof());
  EXPECT_TRUE(ds.bof());
  EXPECT_TRUE(ds.isEmpty());
  EXPECT_EQ(ds.recordCount(), 0);
  EXPECT_EQ(ds.rowid(), 0);
  EXPECT_EQ(ds.field("shdxtbh"), "");
  EXPECT_FALSE(ds.value("shdxtbh").isValid());
  ds.moveLast();
  ds.moveNext();
  ds.movePrevious();
  EXPECT_TRUE(ds.eof() && ds.bof());
  EXPECT_TRUE(ds.rows(0, 10).empty());
  EXPECT_FALSE(ds.moveTo(0));
  EXPECT_THROW(ds.update("shdhm", "1"), platform::ProgramError);
  EXPECT_THROW(ds.deleteCurrent(), platform::ProgramError);

  ds.addNew({{0, "1"}});
  EXPECT_FALSE(ds.eof() || ds.bof());
  EXPECT_EQ(ds.field("shdxtbh"), "1");
  EXPECT_EQ(ds.recordCount(), 1);
  ds.deleteCurrent();
  EXPECT_TRUE(ds.eof() && ds.bof());
  EXPECT_EQ(ds.recordCount(), 0);
}

// A record source names a table the program declares; a mistake in it is the program's, a fault
// of its SQL the database's.
TEST_F(DataSourceTest, RecordSourceShapes) {
  addCustomers({"甲"});
  db::DataSource ds(data::kMainDb);
  EXPECT_THROW(ds.open(db::RecordSource{"nowhere"}), platform::ProgramError);
  EXPECT_THROW(ds.open(db::RecordSource{}), platform::ProgramError);
  EXPECT_THROW(ds.open(db::RecordSource{"khb"}.where("nosuchcolumn = 1")), db::DbError);
  EXPECT_THROW(ds.open(db::RecordSource{"khb"}.where("gsmc = ?", {})), db::DbError);
  ds.open(db::RecordSource{"khb"}.where("gsmc = ?", {"甲"}));
  EXPECT_EQ(ds.recordCount(), 1);
}

TEST_F(DataSourceTest, SearchTextIsBoundNotPasted) {
  addCustomers({"A'B公司", "100%纯净", "甲乙商行", "x_y"});
  db::DataSource ds(data::kMainDb);
  const auto search = [](const QString& text) {
    return db::RecordSource{"khb"}.where("gsmc like '%' || ? || '%'", {text});
  };
  ds.open(search("'"));
  EXPECT_EQ(walk(ds), QStringList{"A'B公司"});
  ds.open(search("%"));  // % stays a wildcard
  EXPECT_EQ(ds.recordCount(), 4);
  ds.open(search("乙商"));
  EXPECT_EQ(walk(ds), QStringList{"甲乙商行"});
  ds.open(search("'; drop table khb; --"));
  EXPECT_TRUE(ds.eof());
  EXPECT_TRUE(db_->hasTable("khb"));
  ds.open(db::RecordSource{"khb"}.where("gsmc = ? or gsmc = ?", {"x_y", "甲乙商行"}));
  EXPECT_EQ(walk(ds), (QStringList{"甲乙商行", "x_y"}));  // an OR condition stays whole
}

TEST_F(DataSourceTest, StructuredRecordSourceCombinesConditionsWithTheirValues) {
  addCustomers({"甲'公司", "乙公司", "甲乙商行", "丙 or 1=1"});
  db::DataSource ds(data::kMainDb);
  db::RecordSource source{"khb", {}, {}};
  source.where("gsmc like ?", {"%甲%"}).where("gsmc <> ? or gsmc = ?", {"甲乙商行", "x"});
  ds.open(source);
  EXPECT_EQ(walk(ds), QStringList{"甲'公司"});  // each condition stays whole
  source.orderedBy("gsmc desc");
  ds.open(source);
  EXPECT_EQ(ds.recordCount(), 1);
  ds.open(db::RecordSource{"khb", {}, "gsmc"});
  EXPECT_EQ(ds.recordCount(), 4);
  ds.open(db::RecordSource{"khb", {{"gsmc = ?", {"丙 or 1=1"}}}, {}});
  EXPECT_EQ(walk(ds), QStringList{"丙 or 1=1"});
  EXPECT_THROW(ds.open(db::RecordSource{}), platform::ProgramError);
}

TEST_F(DataSourceTest, RowsAddedElsewhereAppearOnlyAfterReopening) {
  addCustomers({"甲", "乙"});
  db::DataSource form(data::kMainDb);
  db::DataSource list(data::kMainDb);
  form.open(db::RecordSource{"khb"});
  list.open(db::RecordSource{"khb"});
  EXPECT_EQ(list.recordCount(), 2);

  form.addNew({"丙"});
  EXPECT_EQ(form.field("gsmc"), "丙");
  EXPECT_EQ(walk(form), (QStringList{"甲", "乙", "丙"}));
  EXPECT_EQ(form.recordCount(), 3);
  list.moveLast();
  EXPECT_EQ(list.field("gsmc"), "乙");
  EXPECT_EQ(list.recordCount(), 2);
  EXPECT_EQ(walk(list), (QStringList{"甲", "乙"}));

  list.open();
  EXPECT_EQ(walk(list), (QStringList{"甲", "乙", "丙"}));
}

TEST_F(DataSourceTest, OwnRowsStayUntilReopenedEvenWhenTheyDoNotMatch) {
  addCustomers({"甲一", "乙", "甲二"});
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"khb"}.where("gsmc like ?", {"甲%"}));
  EXPECT_EQ(walk(ds), (QStringList{"甲一", "甲二"}));
  ds.addNew({"丁"});  // does not match, stays all the same
  ds.moveFirst();
  ds.update("gsmc", "戊");  // no longer matches, stays in its place
  EXPECT_EQ(walk(ds), (QStringList{"戊", "甲二", "丁"}));
  EXPECT_EQ(ds.recordCount(), 3);
  ds.moveLast();
  EXPECT_EQ(ds.position(), 2);
  ds.open();
  EXPECT_EQ(walk(ds), QStringList{"甲二"});
}

TEST_F(DataSourceTest, DeletingMovesToTheNextRow) {
  addCustomers({"甲", "乙", "丙"});
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"khb"});
  ds.moveNext();
  ds.deleteCurrent();
  EXPECT_EQ(ds.field("gsmc"), "丙");
  EXPECT_EQ(ds.position(), 1);
  EXPECT_EQ(ds.recordCount(), 2);
  ds.deleteCurrent();  // the last row: no next one
  EXPECT_TRUE(ds.eof());
  EXPECT_FALSE(ds.bof());
  EXPECT_EQ(ds.recordCount(), 1);
  EXPECT_EQ(walk(ds), QStringList{"甲"});
  EXPECT_EQ(db_->scalar("select count(*) from khb").toInt(), 1);
}

TEST_F(DataSourceTest, RowsDeletedElsewhereAreSkipped) {
  addCustomers({"甲", "乙", "丙", "丁"});
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"khb"});
  db_->exec("delete from khb where gsmc in ('乙', '丁')");
  ds.moveNext();
  EXPECT_EQ(ds.field("gsmc"), "丙");
  ds.moveNext();
  EXPECT_TRUE(ds.eof());
  ds.movePrevious();
  EXPECT_EQ(ds.field("gsmc"), "丙");
}

TEST_F(DataSourceTest, UpdateWritesColumnsByNameAtOnce) {
  addCustomers({"甲", "乙"});
  db::DataSource ds(data::kMainDb);
  db::DataSource other(data::kMainDb);
  ds.open(db::RecordSource{"khb"});
  other.open(db::RecordSource{"khb"});
  ds.moveLast();
  ds.update({{"GSMC", "乙公司"}, {"dh", "12345"}, {"bzh", QVariant()}});
  EXPECT_EQ(ds.field("gsmc"), "乙公司");
  EXPECT_EQ(db_->scalar("select dh from khb where gsmc = '乙公司'").toString(), "12345");
  other.moveLast();
  EXPECT_EQ(other.field("gsmc"), "乙公司");  // values are read when a row becomes current
  EXPECT_THROW(ds.update("nosuchcolumn", "x"), platform::ProgramError);
  EXPECT_EQ(ds.field("gsmc"), "乙公司");

  // Numbers written to text columns are stored as their plain decimal text.
  ds.update("sj", 100.0);
  EXPECT_EQ(db_->scalar("select sj from khb where rowid = ?", {ds.rowid()}).toString(), "100");
  db::DataSource stock(data::kMainDb);
  stock.open(db::RecordSource{"kcb"});
  stock.addNew({{1, "A01"}, {7, "250.5"}});
  stock.update("je", 12.0 * 3.5);
  EXPECT_EQ(stock.field("je"), "42");
  EXPECT_EQ(stock.value("je").typeId(), QMetaType::Double);

  db_->exec("delete from khb where rowid = ?", {ds.rowid()});
  EXPECT_THROW(ds.update("gsmc", "x"), db::DbError);  // removed meanwhile: not silently lost
}

TEST_F(DataSourceTest, AddNewFillsColumnsByPositionAndLeavesTheRestNull) {
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"ckb"});
  const qint64 rowid = ds.addNew({{0, "7"}, {2, "甲公司"}, {23, "已打印"}, {33, "by10"}});
  EXPECT_EQ(ds.rowid(), rowid);
  EXPECT_EQ(ds.field("shdxtbh"), "7");
  EXPECT_EQ(ds.field("shdhm"), "");
  EXPECT_EQ(ds.field(33), "by10");
  EXPECT_EQ(db_->scalar("select typeof(shdxtbh) || typeof(shdhm) || typeof(khmc) || typeof(by9) "
                        "from ckb where rowid = ?",
                        {rowid})
                .toString(),
            "textnulltextnull");
  EXPECT_THROW(ds.addNew({{34, "x"}}), platform::ProgramError);
  EXPECT_THROW(ds.addNew({{-1, "x"}}), platform::ProgramError);

  db::DataSource customers(data::kMainDb);
  customers.open(db::RecordSource{"khb"});
  customers.addNew(QVariantList{"甲", "010", "1234"});
  EXPECT_EQ(db_->scalar("select gsmc || dhqh || dh || ifnull(dzh, 'NULL') from khb").toString(),
            "甲0101234NULL");
  EXPECT_EQ(db_->scalar("select count(*) from ckb").toInt(), 1);  // the failed adds wrote nothing

  // From box texts: an empty box leaves its column unset.
  customers.addNewFromBoxes({"乙", "", "5678"});
  EXPECT_EQ(db_->scalar("select typeof(dhqh) || dh from khb where gsmc = '乙'").toString(), "null5678");
}

TEST_F(DataSourceTest, OrderedRecordSource) {
  addCustomers({"b", "d", "a", "c"});
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"khb"}.where("gsmc <> ?", {"c"}).orderedBy("gsmc desc"));
  EXPECT_EQ(walk(ds), (QStringList{"d", "b", "a"}));
  ds.moveLast();
  EXPECT_EQ(ds.field("gsmc"), "a");
  EXPECT_EQ(ds.position(), 2);
  ds.addNew({"e"});  // a new row goes to the end until the next open
  EXPECT_EQ(walk(ds), (QStringList{"d", "b", "a", "e"}));
  ds.moveTo(1);
  ds.deleteCurrent();
  EXPECT_EQ(ds.field("gsmc"), "a");
  EXPECT_EQ(ds.position(), 1);
  std::vector<QString> page;
  for (const auto& row : ds.rows(1, 10)) page.push_back(row.fields[0]);
  EXPECT_EQ(page, (std::vector<QString>{"a", "e"}));
  ds.open();
  EXPECT_EQ(walk(ds), (QStringList{"e", "d", "a"}));
}

TEST_F(DataSourceTest, RowsForAGridPageThroughTheMembers) {
  QStringList names;
  for (int i = 0; i < 1000; ++i) names << QString("客户%1").arg(i, 4, 10, QChar('0'));
  db::Transaction t(*db_);
  addCustomers(names);
  t.commit();
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"khb"}.where("val(substr(gsmc, 3)) % 2 = ?", {0}));
  EXPECT_EQ(ds.recordCount(), 500);
  // Forward, backward and scattered pages all agree with the members.
  for (int from : {0, 30, 60, 480, 490, 450, 240, 10, 499, 500, 250}) {
    const auto rows = ds.rows(from, 30);
    ASSERT_EQ(static_cast<int>(rows.size()), std::clamp(500 - from, 0, 30)) << from;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].fields[0], names[2 * (from + static_cast<int>(i))]) << from;
      EXPECT_EQ(rows[i].fields.size(), 19);
    }
  }
  ASSERT_TRUE(ds.moveTo(321));
  EXPECT_EQ(ds.field("gsmc"), names[642]);
  ds.moveNext();
  EXPECT_EQ(ds.position(), 322);
}

TEST_F(DataSourceTest, OpenDataSourcesHoldNoReadLock) {
  addCustomers({"甲", "乙", "丙"});
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"khb"}.where("gsmc <> ?", {"x"}));
  ds.moveLast();
  ds.moveFirst();
  ds.moveNext();
  ds.rows(0, 2);
  ds.recordCount();
  db::DataSource ordered(data::kMainDb);
  ordered.open(db::RecordSource{"khb"}.orderedBy("gsmc"));
  ordered.moveNext();
  // Another connection's change is written back into the file completely (what a backup
  // needs), which a data source keeping a read open would prevent.
  db_->exec("insert into khb (gsmc) values ('丁')");
  EXPECT_NO_THROW(db_->checkpoint());
  EXPECT_EQ(QFileInfo(file(QString(data::kMainDb) + "-wal")).size(), 0);
}

// The statements a connection runs, with their values, while it is being watched.
class StatementLog {
 public:
  explicit StatementLog(db::Database& db) : db_(db) {
    sqlite3_trace_v2(db_.handle(), SQLITE_TRACE_STMT, &StatementLog::traced, this);
  }
  ~StatementLog() { sqlite3_trace_v2(db_.handle(), 0, nullptr, nullptr); }
  QStringList containing(const QString& text) const { return sql_.filter(text); }

 private:
  static int traced(unsigned, void* self, void* statement, void*) {
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    static_cast<StatementLog*>(self)->sql_ << QString::fromUtf8(sql);
    sqlite3_free(sql);
    return 0;
  }
  db::Database& db_;
  QStringList sql_;
};

TEST_F(DataSourceTest, FilteredSourceReadsItsMembersOnce) {
  QStringList names;
  for (int i = 0; i < 300; ++i) names << QString("客户%1").arg(i);
  db::Transaction t(*db_);
  addCustomers(names);
  t.commit();
  db::DataSource ds(data::kMainDb);
  for (const QString& search : {QString("9"), QString("无此客户")}) {
    StatementLog log(ds.database());
    ds.open(db::RecordSource{"khb", {{"gsmc like '%' || ? || '%'", {search}}}, {}});
    // What a search and its grid ask: the first row, emptiness, count, the first page, the end.
    ds.field("gsmc");
    ds.isEmpty();
    ds.eof();
    ds.recordCount();
    ds.rows(0, 50);
    ds.moveLast();
    ds.position();
    EXPECT_EQ(log.containing("gsmc like").size(), 1) << log.containing("gsmc like").join('\n').toStdString();
  }
  EXPECT_TRUE(ds.isEmpty());
  ds.open(db::RecordSource{"khb", {{"gsmc like '%' || ? || '%'", {"9"}}}, {}});
  EXPECT_EQ(ds.recordCount(), 1 + 18 + 2 * 19);  // the numbers up to 299 with a 9
}

// Every statement a date-range query over the note lines runs is answered through the date
// index or by rowid: none reads the whole table.
TEST_F(DataSourceTest, DateRangeQueriesUseTheDateIndex) {
  for (const char* table : {"ckb", "rkb"}) {
    db::Transaction t(*db_);
    for (int i = 0; i < 200; ++i) {
      db_->exec(QString("insert into %1 (shdhm, khmc, rq, pm, je) values (?, ?, ?, ?, ?)").arg(table),
                {i, i % 2 ? "甲公司" : "乙公司", QDate(2024, 1, 1).addDays(i).toString("yyyy-MM-dd"),
                 "螺丝", "10.5元"});
    }
    t.commit();
    db::DataSource ds(data::kMainDb);
    StatementLog log(ds.database());
    db::RecordSource source{table, {}, {}};
    source.where("khmc like '%' || ? || '%'", {"甲"})
        .where("pm like '%' || ? || '%'", {""})
        .where("rq between ? and ?", {QDate(2024, 2, 1), QDate(2024, 2, 29)});
    ds.open(source);
    EXPECT_EQ(ds.recordCount(), 15);  // odd days of February 2024
    ds.rows(0, 20);
    ds.moveLast();
    EXPECT_DOUBLE_EQ(ds.sum("val(je)"), 15 * 10.5);
    const QStringList run = log.containing(QString("from \"%1\"").arg(table));
    ASSERT_FALSE(run.isEmpty());
    for (const QString& sql : run) {
      // The membership test of sum() is a function of the data source's own connection.
      db::Statement plan(*db_, "explain query plan " + QString(sql).replace("ledger_is_member(", "abs("));
      while (plan.step()) {
        const QString detail = plan.text(3);
        // (A plain "SEARCH" is the largest rowid, read from the end of the table.)
        EXPECT_TRUE(detail.startsWith(QString("SEARCH %1 USING INDEX %1_rq (rq>? AND rq<?)").arg(table)) ||
                    detail.startsWith(QString("SEARCH %1 USING INTEGER PRIMARY KEY").arg(table)) ||
                    detail == QString("SEARCH %1").arg(table))
            << sql.toStdString() << ": " << detail.toStdString();
      }
    }
  }
}

TEST_F(DataSourceTest, SumAddsAnExpressionOverTheMembersAsTheyAreNow) {
  db::Transaction t(*db_);
  for (const char* je : {"10", "2.5元", "abc", "0.1", "0.2", "0.3"}) {
    db_->exec("insert into kcb (pm, je) values (?, ?)", {"甲", je});
  }
  db_->exec("insert into kcb (pm, je) values ('乙', '100')");
  t.commit();
  db::DataSource ds(data::kMainDb);
  EXPECT_DOUBLE_EQ(ds.sum("val(je)"), 0);  // not open
  ds.open(db::RecordSource{"kcb", {{"pm = ?", {"甲"}}}, {}});
  const qint64 current = ds.rowid();
  EXPECT_NEAR(ds.sum("val(je)"), 13.1, 1e-9);
  EXPECT_EQ(ds.rowid(), current);  // no moves
  ds.addNew({{2, "丙"}, {7, "5"}});  // a member, though it does not match
  db_->exec("update kcb set pm = '丁', je = '1' where je = '10'");  // stays a member: counts 1
  db_->exec("delete from kcb where je = 'abc'");
  db_->exec("insert into kcb (pm, je) values ('甲', '1000')");  // not a member
  EXPECT_NEAR(ds.sum("val(je)"), 9.1, 1e-9);
  ds.open(db::RecordSource{"kcb", {}, "pm desc"});
  EXPECT_NEAR(ds.sum("val(je)"), 1109.1, 1e-9);
  ds.open(db::RecordSource{"kcb"});
  db_->exec("insert into kcb (pm, je) values ('戊', '7')");  // after open: not a member
  EXPECT_NEAR(ds.sum("val(je)"), 1109.1, 1e-9);
  EXPECT_THROW(ds.sum("nosuchcolumn"), db::DbError);
  ds.open(db::RecordSource{"kcb", {{"pm = ?", {"无"}}}, {}});
  EXPECT_DOUBLE_EQ(ds.sum("val(je)"), 0);

  // While nothing is written and nearly every row is a member, the condition's own aggregate
  // sums the members, without a membership test. A write through another connection or through
  // the data source's own connection (another data source sharing it) that swaps a member for a
  // non-member, the count unchanged, still leaves the sum that of the members.
  const std::pair<const char*, db::Database*> writers[] = {{"another connection", db_.get()},
                                                           {"the same connection", &ds.database()}};
  for (const auto& [who, writer] : writers) {
    SCOPED_TRACE(who);
    db_->exec("delete from kcb");
    for (int i = 0; i < 9; ++i) db_->exec("insert into kcb (pm, je) values ('甲', '1')");
    db_->exec("insert into kcb (pm, je) values ('甲', '2'), ('乙', '40')");
    ds.open(db::RecordSource{"kcb", {{"pm = ?", {"甲"}}}, {}});
    {
      StatementLog log(ds.database());
      EXPECT_DOUBLE_EQ(ds.sum("val(je)"), 11);
      EXPECT_TRUE(log.containing("ledger_is_member").isEmpty());
    }
    writer->exec("update kcb set pm = '乙' where je = '2'");
    writer->exec("update kcb set pm = '甲' where je = '40'");
    EXPECT_DOUBLE_EQ(ds.sum("val(je)"), 11);
  }
}

// A damaged file never shows as fewer rows: every read that meets the damage throws, and says so.
// The members found through the date index are counted again from the table: rows written since
// open(), here or elsewhere, are no damage; an index entry that no longer agrees with its row is.
// A condition no index answers reads nothing more.
TEST_F(DataSourceTest, TheIndexCheckTellsDamageFromChangesMadeSinceOpening) {
  for (int day = 1; day <= 20; ++day) {
    db_->exec("insert into ckb (shdhm, khmc, rq) values (?, '甲', ?)",
              {day, QString("2026-03-%1").arg(day, 2, 10, QChar('0'))});
  }
  const db::RecordSource march =
      db::RecordSource{"ckb", {}, {}}.where("rq between ? and ?", {"2026-03-01", "2026-03-31"});
  const std::pair<const char*, std::function<void(db::DataSource&)>> changes[] = {
      {"nothing", [](db::DataSource&) {}},
      {"a matching row added elsewhere",
       [&](db::DataSource&) { db_->exec("insert into ckb (rq) values ('2026-03-09')"); }},
      {"a member deleted elsewhere",
       [&](db::DataSource&) { db_->exec("delete from ckb where shdhm = '3'"); }},
      {"a row added here that does not match",
       [](db::DataSource& ds) { ds.addNew({{3, "2026-05-01"}}); }},
      {"a member changed here so that it no longer matches",
       [](db::DataSource& ds) { ds.update("rq", "2027-01-01"); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    db::DataSource ds(data::kMainDb);
    ds.open(march);
    change(ds);
    EXPECT_NO_THROW(ds.checkIndexes());
  }
  {
    db::DataSource ds(data::kMainDb);
    StatementLog log(ds.database());
    ds.open(db::RecordSource{"ckb"}.where("khmc like ?", {"%甲%"}));
    ds.checkIndexes();
    EXPECT_TRUE(log.containing("not indexed").isEmpty());
  }
  testing_support::rewriteIndexKey(*db_, "ckb_rq", "2026-03-10", "2099-03-10");
  db::DataSource ds(data::kMainDb);
  ds.open(march);
  try {
    ds.checkIndexes();
    ADD_FAILURE() << "a damaged index passed the check with " << ds.recordCount() << " members";
  } catch (const db::DbError& e) {
    EXPECT_TRUE(e.isDamage());
  }
}

TEST_F(DataSourceTest, DamagedFileThrowsInsteadOfEndingTheListEarly) {
  QStringList names;
  for (int i = 0; i < 3002; ++i) names << QString("北京华盛贸易有限公司%1").arg(i);
  {
    db::Transaction t(*db_);
    addCustomers(names);
    t.commit();
  }
  db_->checkpoint();
  db_.reset();
  const qint64 size = QFileInfo(file(data::kMainDb)).size();
  testing_support::overwriteWithNoise(file(data::kMainDb), size / 2 / 4096 * 4096, 4096);

  const auto damaged = [](const std::function<void()>& read) {
    try {
      read();
    } catch (const db::DbError& e) {
      return e.isDamage();
    }
    return false;
  };
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"khb"});
  EXPECT_TRUE(damaged([&] { ds.recordCount(); }));
  EXPECT_TRUE(damaged([&] {
    for (ds.moveFirst(); !ds.eof(); ds.moveNext()) {
    }
  }));
  EXPECT_TRUE(damaged([&] { ds.rows(0, 5000); }));
  EXPECT_TRUE(damaged([&] { ds.sum("val(dh)"); }));
  EXPECT_TRUE(damaged([&] { ds.open(db::RecordSource{"khb"}.where("gsmc like ?", {"%1%"})); }));
  EXPECT_TRUE(damaged([&] { ds.open(db::RecordSource{"khb"}.orderedBy("gsmc")); }));
}

// Reopening reads the table's columns again only when the file's tables changed, and then sees
// them as they are: a column added elsewhere, a table dropped elsewhere.
TEST_F(DataSourceTest, ReopeningSeesTheTableAsItIsNow) {
  addCustomers({"甲"});
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"khb"});
  const int columns = int(ds.columns().size());
  ds.open(db::RecordSource{"khb"});
  EXPECT_EQ(ds.columns().size(), columns);
  db_->exec("alter table khb add column extra text");
  db_->exec("update khb set extra = 'x'");
  ds.open(db::RecordSource{"khb"});
  EXPECT_EQ(ds.columns().size(), columns + 1);
  EXPECT_EQ(ds.field("extra"), "x");
  db_->exec("drop table khb");
  EXPECT_THROW(ds.open(db::RecordSource{"khb"}), db::DbError);
}

// A page of chosen columns, whether the members lie side by side (read as one range), far apart
// (read by sets of rowids, a page larger than one set) or in an order of their own; a member
// deleted elsewhere is left out.
TEST_F(DataSourceTest, RowsOfChosenColumnsFollowTheMembersHoweverTheyLie) {
  db::Transaction t(*db_);
  for (int i = 0; i < 3000; ++i) {
    db_->exec("insert into khb (gsmc, dh, dzh) values (?, ?, ?)",
              {QString("c%1").arg(i), i % 40, i % 40 == 0 ? QVariant() : QVariant(i * 0.5)});
  }
  t.commit();
  struct Case {
    db::RecordSource source;
    const char* expected;  // the same members, in order, as plain SQL
  };
  const Case cases[] = {
      {db::RecordSource{"khb"}.where("val(dh) <> 3"), "select rowid, dzh, gsmc from khb where dh <> 3"},
      {db::RecordSource{"khb"}.where("val(dh) = 7"), "select rowid, dzh, gsmc from khb where dh = 7"},
      {db::RecordSource{"khb"}.where("val(dh) = 7").orderedBy("gsmc desc"),
       "select rowid, dzh, gsmc from khb where dh = 7 order by gsmc desc"},
  };
  const int dzh = 3, gsmc = 0;  // positions in khb
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    db::DataSource ds(data::kMainDb);
    ds.open(c.source);
    db_->exec("delete from khb where gsmc = 'c47'");  // a member of every case
    std::vector<std::pair<qint64, QStringList>> expected;
    {
      db::Statement s(*db_, c.expected);
      while (s.step()) expected.push_back({s.int64(0), {s.text(1), s.text(2)}});
    }
    std::vector<std::pair<qint64, QStringList>> got;
    for (int from = 0; from < ds.recordCount(); from += 70) {
      for (auto& row : ds.rows(from, 70, {dzh, gsmc})) got.push_back({row.rowid, row.fields});
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ds.rows(5, 1, std::vector<int>{}).front().fields, QStringList());
    EXPECT_THROW(ds.rows(0, 1, std::vector<int>{99}), platform::ProgramError);
    db_->exec("insert into khb (gsmc, dh) values ('c47', 7)");
  }
}

// Random changes and moves, checked against a plain list of the members after every step.
class DataSourceModelTest : public DataSourceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DataSourceModelTest, AgreesWithAListOfItsMembers) {
  const bool withCondition = GetParam();
  QRandomGenerator random(20240229);
  db::Transaction t(*db_);
  for (int i = 0; i < 300; ++i) {
    db_->exec("insert into khb (gsmc, dh) values (?, ?)", {QString::number(i), random.bounded(3)});
  }
  t.commit();
  auto matches = [&](int dh) { return !withCondition || dh != 0; };
  db::DataSource ds(data::kMainDb);
  if (withCondition) {
    ds.open(db::RecordSource{"khb"}.where("val(dh) <> ?", {0}));
  } else {
    ds.open(db::RecordSource{"khb"});
  }
  std::vector<qint64> members;
  {
    db::Statement s(*db_, "select rowid, dh from khb order by rowid");
    while (s.step()) {
      if (matches(s.text(1).toInt())) members.push_back(s.int64(0));
    }
  }
  int index = members.empty() ? -1 : 0;  // -1 before, members.size() after
  bool after = members.empty();

  for (int stepNo = 0; stepNo < 3000; ++stepNo) {
    const int n = static_cast<int>(members.size());
    const int op = random.bounded(12);
    SCOPED_TRACE(QString("step %1 op %2").arg(stepNo).arg(op).toStdString());
    switch (op) {
      case 0:
        ds.moveFirst();
        index = 0;
        after = n == 0;
        break;
      case 1:
        ds.moveLast();
        index = n - 1;
        after = n == 0;
        break;
      case 2:
        if (after) break;
        ds.moveNext();
        if (index < 0)
          index = 0;
        else
          ++index;
        if (index >= n) after = true;
        break;
      case 3:
        if (index < 0 && !after) break;
        ds.movePrevious();
        if (after) {
          index = n - 1;
          after = n == 0;
        } else
          --index;
        break;
      case 4: {
        const int to = random.bounded(n + 2);
        const bool ok = ds.moveTo(to);
        EXPECT_EQ(ok, to < n);
        if (ok) {
          index = to;
          after = false;
        }
        break;
      }
      case 5: {
        const int from = random.bounded(n + 5);
        const int count = random.bounded(1, 60);
        const auto rows = ds.rows(from, count);
        std::vector<qint64> expected(members.begin() + std::min(from, n),
                                     members.begin() + std::min(from + count, n));
        std::vector<qint64> got;
        for (const auto& row : rows) got.push_back(row.rowid);
        EXPECT_EQ(got, expected);
        break;
      }
      case 6:
        EXPECT_EQ(ds.recordCount(), n);
        break;
      case 7: {  // add a row, matching or not: a member until reopened
        const int dh = random.bounded(3);
        const qint64 rowid = ds.addNew(QVariantList{"new", QVariant(), QString::number(dh)});
        members.push_back(rowid);
        index = static_cast<int>(members.size()) - 1;
        after = false;
        break;
      }
      case 8:  // change the current row so that it matches or not: it stays where it is
        if (after || index < 0) break;
        ds.update("dh", QString::number(random.bounded(3)));
        break;
      case 9:
        if (after || index < 0) break;
        ds.deleteCurrent();
        members.erase(members.begin() + index);
        if (index >= static_cast<int>(members.size())) after = true;
        break;
      case 10:  // rows added through another connection are not members
        db_->exec("insert into khb (gsmc, dh) values ('other', '1')");
        break;
      case 11: {
        if (n == 0) break;
        const int to = random.bounded(n);
        ASSERT_TRUE(ds.moveToRowid(members[to]));
        index = to;
        after = false;
        break;
      }
    }
    const bool on = !after && index >= 0 && index < static_cast<int>(members.size());
    ASSERT_EQ(ds.rowid(), on ? members[index] : 0);
    ASSERT_EQ(ds.eof(), after || members.empty());
    ASSERT_EQ(ds.bof(), (!after && index < 0) || members.empty());
    if (random.bounded(4) == 0) {
      ASSERT_EQ(ds.position(), on ? index : -1);
    }
    if (after && members.empty()) index = -1;
  }
}

INSTANTIATE_TEST_SUITE_P(WholeTableAndCondition, DataSourceModelTest, ::testing::Bool());

}  // namespace

TEST_F(DataSourceTest, RowsOfNamedColumnsReadOnlyThoseInTheirOrder) {
  addCustomers({"甲", "乙", "丙"});
  db_->exec("update khb set dzh = 'addr-' || gsmc");
  db::DataSource ds(data::kMainDb);
  ds.open(db::RecordSource{"khb"}.where("gsmc <> ?", {"none"}));
  const auto all = ds.rows(1, 2);
  const auto some = ds.rows(1, 2, QStringList{"DZH", "gsmc"});
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0].rowid, all[0].rowid);
  EXPECT_EQ(some[0].fields, QStringList({"addr-" + all[0].fields[0], all[0].fields[0]}));
  EXPECT_THROW(ds.rows(0, 1, QStringList{"nosuch"}), platform::ProgramError);
}

// Damage is reported, never shown as a shorter list: noise over pages of the date index and of
// the table of note lines, then the date-range query a query form runs (its count, its rows, its
// total and its check of the index against the table), and the lists a grid reads page by page as
// it scrolls to the end (the whole table, and the month), over a fixed set of spots.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "data/tables.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/record_source.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "support/test_support.h"

namespace {

constexpr int kRows = 5000;
constexpr int kSpots = 15;

class DamageTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    QDir(folder()).mkdir("clean");
    QDir(folder()).mkdir("damaged");
    auto db = db::Database::open(file("clean/mqzosjk.mdb"));
    const QStringList columns = data::tableDef("ckb")->columns;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << "?";
    const QString insert =
        QString("insert into ckb (%1) values (%2)").arg(columns.join(','), marks.join(','));
    db::Transaction t(*db);
    for (int r = 0; r < kRows; ++r) {
      QVariantList values;
      for (const QString& c : columns) {
        if (c == "rq") values << QDate(2026, 3, 1).addDays(r % 31).toString("yyyy-MM-dd");
        else if (c == "je") values << double(r % 97);
        else values << QString("%1-%2").arg(c).arg(r);
      }
      db->exec(insert, values);
    }
    t.commit();
    db->checkpoint();
    pageSize_ = db->scalar("PRAGMA page_size").toInt();
    for (const char* name : {"ckb_rq", "ckb"}) {
      db::Statement pages(*db, "select pageno from dbstat where name = ? order by pageno", {name});
      while (pages.step()) pages_[name] << pages.int64(0);
    }
  }

  enum class Outcome { Complete, Reported, SilentShort };

  // A copy of the clean file with noise over the cells of `page`, its header left whole: the
  // damage a page check misses.
  QString damagedCopy(qint64 page, quint32 seed) {
    const QString damaged = file("damaged/mqzosjk.mdb");
    QFile::remove(damaged);
    QFile::remove(damaged + "-wal");
    QFile::remove(damaged + "-shm");
    EXPECT_TRUE(QFile::copy(file("clean/mqzosjk.mdb"), damaged));
    testing_support::overwriteWithNoise(damaged, (page - 1) * pageSize_ + pageSize_ / 2,
                                        pageSize_ / 4, seed);
    return damaged;
  }

  // The month's query as a query form runs it on a copy of the clean file with `page` damaged.
  Outcome attack(qint64 page, quint32 seed, int* shown) {
    const QString damaged = damagedCopy(page, seed);
    *shown = 0;
    try {
      db::DataSource result(damaged);
      result.open(db::RecordSource{"ckb"}.where("rq between ? and ?", {"2026-03-01", "2026-03-31"}));
      const int count = result.recordCount();
      result.sum("val(je)");
      result.checkIndexes();
      for (int from = 0; from < count; from += 64) *shown += int(result.rows(from, 64).size());
    } catch (const db::DbError& e) {
      return e.isDamage() ? Outcome::Reported : (ADD_FAILURE() << e.what(), Outcome::Reported);
    }
    return *shown == kRows ? Outcome::Complete : Outcome::SilentShort;
  }

  // The rows of `source` a list grid shows once scrolled to its end, on a copy with `page` damaged.
  Outcome scrollGrid(const db::RecordSource& source, qint64 page, quint32 seed, int* shown) {
    const QString damaged = damagedCopy(page, seed);
    ui::ScriptedPrompts prompts;
    *shown = 0;
    try {
      db::DataSource list(damaged);
      list.open(source);
      ui::DataSourceModel grid(&list, {"rq", "je"});
      while (grid.canFetchMore({})) grid.fetchMore({});
      QCoreApplication::processEvents();  // a message met while scrolling is shown from the loop
      *shown = grid.rowCount();
    } catch (const db::DbError& e) {
      return e.isDamage() ? Outcome::Reported : (ADD_FAILURE() << e.what(), Outcome::Reported);
    }
    for (const QString& message : prompts.messages()) {
      if (message.contains("数据库已损坏")) return Outcome::Reported;
      ADD_FAILURE() << message.toStdString();
    }
    return *shown == kRows ? Outcome::Complete : Outcome::SilentShort;
  }

  int pageSize_ = 4096;
  QHash<QString, QList<qint64>> pages_;
};

TEST_F(DamageTest, NoiseOverAnIndexOrTablePageIsNeverAShortList) {
  for (const char* name : {"ckb_rq", "ckb"}) {
    const QList<qint64>& pages = pages_[name];
    ASSERT_GE(pages.size(), kSpots) << name;
    int complete = 0, reported = 0, silent = 0;
    for (int spot = 0; spot < kSpots; ++spot) {
      const qint64 page = pages[spot * pages.size() / kSpots];
      int shown = 0;
      switch (attack(page, quint32(1000 + spot), &shown)) {
        case Outcome::Complete: ++complete; break;
        case Outcome::Reported: ++reported; break;
        case Outcome::SilentShort:
          ++silent;
          ADD_FAILURE() << name << " page " << page << ": " << shown << " of " << kRows
                        << " rows shown without a word";
          break;
      }
    }
    std::printf("%s: %d spots over %d pages: %d reported as damage, %d complete, %d silent short\n",
                name, kSpots, int(pages.size()), reported, complete, silent);
  }
}

}  // namespace

namespace {

TEST_F(DamageTest, NoiseOverATablePageIsNeverAShorterGridList) {
  const QList<qint64>& pages = pages_["ckb"];
  constexpr int kGridSpots = 40;
  ASSERT_GE(pages.size(), kGridSpots);
  for (const db::RecordSource& source :
       {db::RecordSource{"ckb"},
        db::RecordSource{"ckb"}.where("rq between ? and ?", {"2026-03-01", "2026-03-31"})}) {
    const std::string sql = source.sql().toStdString();
    int complete = 0, reported = 0;
    for (int spot = 0; spot < kGridSpots; ++spot) {
      const qint64 page = pages[spot * pages.size() / kGridSpots];
      int shown = 0;
      switch (scrollGrid(source, page, quint32(2000 + spot), &shown)) {
        case Outcome::Complete: ++complete; break;
        case Outcome::Reported: ++reported; break;
        case Outcome::SilentShort:
          ADD_FAILURE() << sql << ", page " << page << ": " << shown << " of " << kRows
                        << " rows listed without a word";
          break;
      }
    }
    std::printf("%s: %d spots: %d reported as damage, %d complete\n", sql.c_str(), kGridSpots, reported,
                complete);
  }
}

}  // namespace

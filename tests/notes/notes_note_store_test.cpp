// The note store: a note's rows by position, and a note read back by its number.
#include "data/tables.h"
#include "notes/note_store.h"
#include "platform/db/database.h"
#include "support/test_support.h"
#include "data/files.h"

namespace {

// Writes notes through the note store into the rkb and ckb tables, then checks them by raw SQL, by
// reading a note back and by SQLite's query plan. The fixture opens the main database once the
// base class has set up, and the tests share that handle and the builder of sample notes.
class NoteStoreTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    db_ = db::Database::open(data::kMainDb);
  }
  static notes::Note note(const QString& number, int lines) {
    notes::Note n;
    n.header.systemNumber = number;
    n.header.number = number;
    n.header.customer = "O'Brien 商行";
    n.header.date = "2024-05-06";
    n.header.maker = "张三";
    n.header.state = "入库";
    for (int k = 1; k <= lines; ++k) {
      notes::NoteLine l;
      l.hh = QString("A%1").arg(k);
      l.hiddenName = "螺丝";
      l.hiddenSpecification = QString("M%1").arg(k);
      l.nameAndSpecification = l.hiddenName + l.hiddenSpecification;
      l.unit = "个";
      l.qty = QString::number(k);
      l.price = "0.5";
      l.amount = QString::number(k * 0.5);
      l.remark = k == 1 ? "急" : "";
      n.lines.push_back(l);
    }
    return n;
  }
  std::shared_ptr<db::Database> db_;
};

TEST_F(NoteStoreTest, WritesOneRowPerLineByPosition) {
  notes::Note n = note("7", 2);
  n.lines[1].nameAndSpecification = "手写货品";  // typed over the pick: saved as shown
  notes::NoteStore(*db_, "rkb").write(n);
  db::Statement s(*db_, "select * from rkb order by rowid");
  std::vector<QStringList> rows;
  while (s.step()) {
    QStringList row;
    for (int i = 0; i < s.columnCount(); ++i) row << s.text(i);
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 2u);
  // The header's values stand in the line's own row. Fields that note() leaves unset are expected
  // as texts such as dz and by1, not as empty ones.
  QStringList first{"7",    "7",    "O'Brien 商行", "2024-05-06", "dz",  "shch", "fkfs", "lxr",
                    "hthm", "shfs", "lxdh",         "A1",         "螺丝", "M1",   "个",   "1",
                    "0.5",  "0.5",  "急",           "cbj",        "ys",  "zk",   "张三", "入库"};
  for (int i = 1; i <= 10; ++i) first << QString("by%1").arg(i);
  EXPECT_EQ(rows[0], first);
  EXPECT_EQ(rows[0].size(), data::noteLineColumns().size());
  // Columns 11 to 13 hold hh, name and specification. A shown text that is no longer the hidden
  // name and specification joined goes whole into the name, leaving the specification empty.
  EXPECT_EQ(rows[1].mid(11, 3), (QStringList{"A2", "手写货品", ""}));
}

TEST_F(NoteStoreTest, ReadsANoteBackByTheNumberItReadsAs) {
  notes::NoteStore store(*db_, "ckb");
  store.write(note("6", 1));
  store.write(note("7", 3));
  // Matching by prefix would take this line too and give 4 lines for 7 instead of 3.
  store.write(note("70", 1));
  for (const char* typed : {"7", "007", " 7", "7.0"}) {
    const notes::Note found = store.read(typed);
    ASSERT_EQ(found.lines.size(), 3u) << typed;
    EXPECT_EQ(found.header.number, "7");
    EXPECT_EQ(found.header.customer, "O'Brien 商行");
    EXPECT_EQ(found.header.state, "入库");
    EXPECT_EQ(found.lines[2].hh, "A3");
    EXPECT_EQ(found.lines[2].nameAndSpecification, "螺丝M3");
    EXPECT_EQ(found.lines[2].savedSpecification(), "M3");
    EXPECT_EQ(found.lines[0].remark, "急");
  }
  EXPECT_TRUE(store.read("8").lines.empty());
  EXPECT_TRUE(store.read("7' or 1=1 --").lines.size() == 3u);  // bound: reads as 7
  EXPECT_TRUE(store.read("").lines.empty());
}

// A note is found through the index on the numeric value of its number, also in a file made
// before that index was declared.
TEST_F(NoteStoreTest, NotesAreFoundThroughTheIndexOnTheirNumbersValue) {
  notes::NoteStore(*db_, "rkb").write(note("12", 2));
  db_->exec("drop index rkb_val_shdhm");
  // The handle is let go first, so that the open below meets the file without its index.
  db_.reset();
  db_ = db::Database::open(data::kMainDb);
  QStringList plan;
  // SQLite uses an index on an expression only where the query has the same expression. Column 3
  // of the plan is its readable text.
  db::Statement explain(*db_, "explain query plan select * from rkb where val(\"shdhm\") = ?", {12});
  while (explain.step()) plan << explain.text(3);
  EXPECT_TRUE(plan.join(' ').contains("USING INDEX rkb_val_shdhm")) << plan.join(' ').toStdString();
  EXPECT_EQ(notes::NoteStore(*db_, "rkb").read("012").lines.size(), 2u);
}

}  // namespace

// Notes kept one row per note read into the same value as the note-line tables give, and the
// state of one note's lines changed at once.
#include <gtest/gtest.h>

#include "notes/note_row.h"
#include "notes/note_state.h"
#include "notes/note_store.h"
#include "data/files.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "support/test_support.h"

namespace {

// Each test gets its own handle on the second database, opened after the base fixture has set
// itself up. The tests write their rows directly through it and then read them back through the
// notes code.
class NoteRowTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    db_ = db::Database::open(data::kSecondDb);
  }
  std::shared_ptr<db::Database> db_;
};

TEST_F(NoteRowTest, AOneRowNoteReadsAsTheSameNoteAsItsLines) {
  // Two item rows used, rows 3 to 7 empty texts, the address NULL; amounts stored as they are,
  // the capitals not spelling the total.
  db_->exec("insert into shb (shdhm, khmc, rq, hh1, pmgg1, dw1, sl1, dj1, je1, bz1, "
            "hh2, pmgg2, dw2, sl2, dj2, je2, bz2, jedx, hj, ly1, ly2, ly3, shrqm, shdzt) values "
            "('12', 'O''Brien 商行', '2026-03-01', 'A1', '螺丝M6', '个', '2', '0.5', '1', '急', "
            "'A2', '垫片', '片', '3', '1', '4', '', '壹元整', 5, '注一', '注二', '注三', '张三', '已作废')");
  // There is no where clause because shb holds just the row inserted above. Item row 3 becomes
  // empty texts while the insert names nothing for rows 4 to 7, so both kinds of unused row are
  // read.
  db_->exec("update shb set hh3='', pmgg3='', dw3='', sl3='', dj3='', je3='', bz3=''");
  notes::Note lines;
  lines.header.number = "12";
  lines.header.customer = "O'Brien 商行";
  lines.header.date = "2026-03-01";
  lines.header.maker = "张三";
  lines.header.state = "已作废";
  for (const auto& [hh, name, specification, unit, qty, price, amount, remark] :
       std::vector<std::array<QString, 8>>{{"A1", "螺丝", "M6", "个", "2", "0.5", "1", "急"},
                                           {"A2", "垫片", "", "片", "3", "1", "4", ""}}) {
    notes::NoteLine l;
    l.hh = hh;
    l.hiddenName = name;
    l.hiddenSpecification = specification;
    // The row above keeps name and specification joined in pmgg1, so the shown text must be the
    // same join: 螺丝 and M6 give 螺丝M6.
    l.nameAndSpecification = name + specification;
    l.unit = unit;
    l.qty = qty;
    l.price = price;
    l.amount = amount;
    l.remark = remark;
    lines.lines.push_back(l);
  }
  // Written and read back through the store, so the one-row note is compared with what the line
  // table returns, not with the value built here.
  notes::NoteStore(*db_, "shdmx").write(lines);

  db::DataSource source(db_);
  source.open(db::RecordSource{"shb"});
  const notes::Note row = notes::readNoteRow(source);
  const notes::Note read = notes::NoteStore(*db_, "shdmx").read("12");
  for (const auto& [a, b] : std::vector<std::pair<QString, QString>>{
           {row.header.number, read.header.number},     {row.header.customer, read.header.customer},
           {row.header.date, read.header.date},         {row.header.maker, read.header.maker},
           {row.header.state, read.header.state}}) {
    EXPECT_EQ(a, b);
  }
  ASSERT_EQ(row.lines.size(), 7u);  // always all seven item rows
  // Only the two used lines have a counterpart in shdmx. The hidden name and specification are not
  // compared, since the row has only the joined text.
  for (size_t k = 0; k < 2; ++k) {
    const notes::NoteLine &r = row.lines[k], &l = read.lines[k];
    EXPECT_EQ(QStringList({r.hh, r.nameAndSpecification, r.unit, r.qty, r.price, r.amount, r.remark}),
              QStringList({l.hh, l.nameAndSpecification, l.unit, l.qty, l.price, l.amount, l.remark}));
  }
  EXPECT_EQ(row.lines[2].hh, "");
  EXPECT_EQ(row.lines[6].nameAndSpecification, "");  // NULL reads as an empty text
  // The total and the capitals are each read as stored: hj is 5 although jedx spells one yuan.
  EXPECT_EQ(row.header.total, "5");
  EXPECT_EQ(row.header.capitals, "壹元整");
  EXPECT_EQ(row.header.remark, "注一");
  EXPECT_EQ(row.extras.value(notes::kRemark3Extra), "注三");
  EXPECT_EQ(row.extras.value(notes::kAddressExtra), "");

  // With no current record the note has no lines at all, rather than seven blank ones.
  source.open(db::RecordSource{"shb"}.where("shdhm = ?", {"none"}));
  EXPECT_TRUE(notes::readNoteRow(source).lines.empty());
}

TEST_F(NoteRowTest, AStateChangeTouchesExactlyTheLinesOfOneNote) {
  // Numbers match by value: 12, 012, 12 and " 12" are one note of four lines, while 112 and 5 must
  // stay untouched.
  for (const char* number : {"12", "112", "012", "12", "5", " 12"}) {
    db_->exec("insert into shdmx (shdhm, shdzt) values (?, '已打印')", {QString(number)});
  }
  auto states = [this] {
    QStringList out;
    // Rowid order is insertion order, so each state lines up with its number in the list above.
    db::Statement s(*db_, "select shdzt from shdmx order by rowid");
    while (s.step()) out << s.text(0);
    return out;
  };
  EXPECT_EQ(notes::setNoteState(*db_, "shdmx", "12", notes::kVoidState), 4);
  EXPECT_EQ(states(), QStringList({"已作废", "已打印", "已作废", "已作废", "已打印", "已作废"}));
  // Asking by 012 reaches the same four lines, which puts all six back to printed.
  EXPECT_EQ(notes::setNoteState(*db_, "shdmx", "012", notes::kPrintedState), 4);
  EXPECT_EQ(states(), QStringList(6, "已打印"));
  EXPECT_EQ(notes::setNoteState(*db_, "shdmx", "77", notes::kVoidState), 0);

  // Inside the caller's transaction it is undone with it; a failure changes nothing.
  {
    // Leaving the block without a commit rolls back, so note 5 is printed again afterwards.
    db::Transaction outer(*db_);
    notes::setNoteState(*db_, "shdmx", "5", notes::kVoidState);
  }
  EXPECT_EQ(states(), QStringList(6, "已打印"));
  EXPECT_THROW(notes::setNoteState(*db_, "nosuchtable", "5", notes::kVoidState), db::DbError);
  // The failed call must not leave a transaction open on the shared connection.
  EXPECT_FALSE(db_->inTransaction());
}

}  // namespace

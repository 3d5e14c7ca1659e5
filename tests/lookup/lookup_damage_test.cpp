// Damage in the date index of shb at the finds of the note lookups: made before the first find, or
// after a first find that found the index whole, by another connection's write. A find answered
// through the index says the file is damaged instead of listing fewer notes; a find by number goes
// through no index and finds its note.
#include <functional>
#include <tuple>

#include "lookup/abhcx.h"
#include "lookup/shdcx.h"
#include "lookup/shdcx2.h"
#include "lookup_fixture.h"
#include "platform/ui/cellgrid.h"

using namespace lookup_testing;

namespace {

class LookupDamageTest : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    addNote({"12", "青山建材", "2026-03-01"});
    addNote({"13", "青山建材", "2026-03-05"});
    addNote({"14", "绿水商行", "2026-03-10"});
  }
  // The date of note 13 in the index made to read as a date far beyond the month: a scan of the
  // index for March ends before it while every read succeeds.
  void damageIndex() { testing_support::rewriteIndexKey(*db_, "shb_rq", "2026-03-05", "2099-03-05"); }
};

struct FindCase {
  const char* form;
  // Opens the form and finds the notes of March; what the form shows of what it found.
  std::function<ui::Form&()> open;
  std::function<void(ui::Form&)> find;
  std::function<QString(ui::Form&)> found;
  QString whole;           // what it shows with the index whole
  bool throughIndex;       // whether the find goes through the date index
};

std::vector<FindCase> findCases() {
  // Every customer's notes of March, found by `button`.
  auto march = [](const char* button) {
    return [button](ui::Form& f) {
      f.setText("Text7", "");
      f.setText("DTPicker1", "2026-03-01");
      f.setText("DTPicker2", "2026-03-31");
      click(f, button);
    };
  };
  return {
      {"shdcx", []() -> ui::Form& { return ui::form<lookup::Shdcx>(); },
       march("Command2"),
       [](ui::Form& f) {
         QStringList numbers;
         for (int r = 0; r < gridRows(f, "DataGrid1"); ++r) numbers << gridText(f, "DataGrid1", r, 1);
         return numbers.join(',');
       },
       "12,13,14", true},
      {"shdcx2", []() -> ui::Form& { return ui::form<lookup::Shdcx2>(); },
       march("Command8"),
       [](ui::Form& f) {
         auto& list = static_cast<lookup::Shdcx2&>(f).list();
         QStringList numbers;
         for (int r = 1; r < list.rows(); ++r) numbers << list.text(r, 1);
         return numbers.join(',') + " " + f.text("Text3");
       },
       "12,13,14 9", true},
      {"abhcx", []() -> ui::Form& { return ui::form<lookup::Abhcx>(); },
       [](ui::Form& f) {
         f.setText("Text7", "13");
         click(f, "Command2");
       },
       [](ui::Form& f) { return f.text("Text42"); }, "13", false},
  };
}

class IndexDamageAtAFind : public LookupDamageTest,
                           public testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(IndexDamageAtAFind, IsReportedWhereTheFindGoesThroughTheIndex) {
  const FindCase c = findCases()[size_t(std::get<0>(GetParam()))];
  const bool afterFirstFind = std::get<1>(GetParam());
  ui::Form& f = c.open();
  f.show();
  f.activateWindow();
  if (afterFirstFind) {
    c.find(f);
    EXPECT_EQ(c.found(f), c.whole);
    EXPECT_TRUE(prompts_.messages().empty());
    damageIndex();
    // Another connection's write after the damage: the next find sees the file changed.
    db_->exec("update shb set shrqm = '李四' where shdhm = '14'");
  } else {
    damageIndex();
  }
  prompts_.clear();
  c.find(f);
  if (c.throughIndex) {
    ASSERT_EQ(prompts_.messages().size(), 1u);
    EXPECT_TRUE(prompts_.lastMessage().text.contains("索引已损坏"))
        << prompts_.lastMessage().text.toStdString();
  } else {
    EXPECT_TRUE(prompts_.messages().empty());
    EXPECT_EQ(c.found(f), c.whole);
  }
}

INSTANTIATE_TEST_SUITE_P(Lookups, IndexDamageAtAFind,
                         testing::Combine(testing::Range(0, 3), testing::Bool()),
                         [](const auto& info) {
                           return std::string(findCases()[size_t(std::get<0>(info.param))].form) +
                                  (std::get<1>(info.param) ? "_AfterAFirstFind" : "_BeforeAnyFind");
                         });

}  // namespace

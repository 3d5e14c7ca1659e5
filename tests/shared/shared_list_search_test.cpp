// Every search box of the program, over a list, the notes or a query: a text far longer than any name (20,000
// characters, beyond what the database takes as a search pattern) is refused with a message and
// stays as typed, or, in a note's box, which takes no more than a note holds, is cut to that and
// searched; a search the database fails is told and the form goes on.
#include <functional>

#include "customers/customer_query_form.h"
#include "data/tables.h"
#include "lookup/abhcx.h"
#include "lookup/shdcx.h"
#include "lookup/shdcx2.h"
#include "notes/delivery/stjyx2.h"
#include "notes/note_test_support.h"
#include "pickers/ckdmcxz.h"
#include "pickers/pmggxz.h"
#include "products/pmgg2.h"
#include "queries/ckcx.h"
#include "queries/inventory_query.h"
#include "queries/rkcx.h"
#include "shared/list_search.h"

using namespace note_testing;

namespace {

const QString kTooLong = QStringLiteral("查找内容太长（最多1000个字），请缩短后再查找。");

struct SearchBox {
  const char* what;
  std::function<ui::Form&()> open;
  QString box, button;
  QString finds;  // a text that finds a row ("": not tried)
  int holds = 0;  // the most characters the box takes (a note's box), or 0: any text
};

class ListSearchTest : public NoteFormTest {
 protected:
  void SetUp() override {
    NoteFormTest::SetUp();
    db_->exec("insert into pmgg (pmggbh, hh, pm, gg, pmzjm) values ('1', 'A01', '螺丝', 'M6', 'LS')");
  }
  std::vector<SearchBox> boxes() {
    return {
        {"delivery note, customer by name", [this]() -> ui::Form& { return shown<notes::Stjyx2>(); },
         "Text29", "Command5", "星河", data::kNoteTextLength},
        {"delivery note, customer by initials",
         [this]() -> ui::Form& { return shown<notes::Stjyx2>(); }, "Text29", "Command8", "xh",
         data::kNoteTextLength},
        {"stock item picker", [this]() -> ui::Form& { return shown<pickers::StockItemPicker>(); },
         "Text5", "Command2", "ls"},
        {"catalogue picker", [this]() -> ui::Form& { return shown<pickers::Pmggxz>(); }, "Text5",
         "Command2", "ls"},
        {"product management", [this]() -> ui::Form& { return shown<products::Pmgg2>(); }, "Text9",
         "Command7", "ls"},
        {"customer query, by field",
         [this]() -> ui::Form& { return shown<customers::CustomerQueryForm>(); }, "Text19",
         "Command1", "星河"},
        {"customer query, by initials",
         [this]() -> ui::Form& { return shown<customers::CustomerQueryForm>(); }, "Text19",
         "Command3", "xh"},
        {"notes by company", [this]() -> ui::Form& { return shown<lookup::Shdcx>(); }, "Text7",
         "Command2", ""},
        {"notes by number", [this]() -> ui::Form& { return shown<lookup::Abhcx>(); }, "Text7",
         "Command2", ""},
        {"delivery note lookup", [this]() -> ui::Form& { return shown<lookup::Shdcx2>(); },
         "Text7", "Command8", ""},
        {"stock-in query, company", [this]() -> ui::Form& { return shown<queries::Rkcx>(); },
         "Text7", "Command1", ""},
        {"stock-out query, remark", [this]() -> ui::Form& { return shown<queries::Ckcx>(); },
         "Text16", "Command1", ""},
        {"inventory query, name",
         [this]() -> ui::Form& { return shown<queries::InventoryQuery>(); }, "Text2", "Command1",
         ""},
    };
  }
};

TEST_F(ListSearchTest, ASearchTextOfTwentyThousandCharactersIsRefusedInEverySearchBox) {
  const QString huge(20000, u'账');
  const QString longest(shared::kMaxSearchText, u'账');
  for (const SearchBox& s : boxes()) {
    SCOPED_TRACE(s.what);
    ui::Form& f = s.open();
    prompts_.asked.clear();
    if (s.holds > 0) {
      // The box keeps the first characters it takes, and they are searched (finding nothing).
      f.setText(s.box, huge);
      EXPECT_EQ(f.text(s.box), huge.left(s.holds));
      prompts_.answer(ui::Answer::No);
      click(f, s.button);
      ASSERT_EQ(prompts_.asked.size(), 1u);
      EXPECT_NE(prompts_.asked[0].text, kTooLong);
      prompts_.asked.clear();
      f.setText(s.box, s.finds);
      click(f, s.button);
      EXPECT_TRUE(prompts_.asked.empty());
      ui::FormHost::unloadAll();
      testing_support::settle();
      continue;
    }
    f.setText(s.box, huge);
    click(f, s.button);
    ASSERT_EQ(prompts_.messages(), std::vector<QString>{kTooLong});
    EXPECT_EQ(prompts_.asked[0].title, "信息提示");
    EXPECT_EQ(f.text(s.box), huge);
    EXPECT_EQ(f.focusedName(), s.box);

    // The longest text taken is searched (and finds nothing), a short one finds its row.
    prompts_.asked.clear();
    f.setText(s.box, longest);
    prompts_.answer(ui::Answer::No);
    click(f, s.button);
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_NE(prompts_.asked[0].text, kTooLong);
    prompts_.asked.clear();
    if (!s.finds.isEmpty()) {
      f.setText(s.box, s.finds);
      click(f, s.button);
      EXPECT_TRUE(prompts_.asked.empty());
    }
    ui::FormHost::unloadAll();
    testing_support::settle();
  }
}

TEST_F(ListSearchTest, ASearchTheDatabaseFailsIsToldAndThePickerGoesOn) {
  auto& picker = shown<pickers::StockItemPicker>();
  db_->exec("alter table kcb rename to kcb_away");  // every search of the list now fails
  picker.setText("Text5", "ls");
  click(picker, "Command2");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.startsWith("查找没有完成：数据库出错。")) << prompts_.asked[0].text.toStdString();
  EXPECT_EQ(prompts_.asked[0].icon, ui::Icon::Critical);
  EXPECT_EQ(picker.text("Text5"), "ls");
  db_->exec("alter table kcb_away rename to kcb");
  prompts_.asked.clear();
  click(picker, "Command2");
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(picker.list().field("hh"), "A01");
}

}  // namespace

// The delivery note of format one and the stocktaking-loss note, which is the same note under
// another name, driven as a user drives them: customer look-up, lines through the stock item
// picker, the button that empties the prices, the print command with its checks, the stock
// booking and the saved rows; the numbering and the print settings they share with format two.
#include <QDate>
#include <functional>
#include <QDir>
#include <QTabWidget>
#include <QTest>

#include "note_test_support.h"
#include "notes/delivery/ckddy.h"
#include "notes/delivery/ckpk.h"
#include "notes/delivery/stjyx2.h"
#include "notes/stockin/ckpy.h"
#include "platform/ini/inifile.h"

using namespace note_testing;
using testing_support::whenShown;

namespace {

const QString kToday = QDate::currentDate().toString("yyyy-MM-dd");

// What tells the two notes apart.
template <class F>
struct Names;
template <>
struct Names<notes::Ckddy> {
  static constexpr const char* form = "ckddy";
  static constexpr const char* caption = "出库单打印(1/3)";
  static constexpr const char* heading = "出库单打印(1/3)";
  static constexpr const char* tabs[2] = {"出库单打印(1/3)", "出库单打印设置"};
  static constexpr const char* keyStem = "出库单";
  static constexpr const char* noteName = "出库单";
};
template <>
struct Names<notes::Ckpk> {
  static constexpr const char* form = "ckpk";
  static constexpr const char* caption = "仓库盘亏";
  static constexpr const char* heading = "仓库盘亏";
  static constexpr const char* tabs[2] = {"仓库盘亏(1/3)", "仓库盘亏打印设置"};
  static constexpr const char* keyStem = "仓库盘亏";
  static constexpr const char* noteName = "盘亏单";
};

template <class F>
class StockOutNoteTest : public NoteFormTest {
 protected:
  using N = Names<F>;
  F& open() { return shown<F>(); }
  // A note that passes every check: line 1 typed by hand.
  void fillValidNote(F& f) {
    typeFirstLine(f);
  }
  bool printed(const char* text) {
    const std::vector<QString> texts = printedTexts();
    return std::find(texts.begin(), texts.end(), QString::fromUtf8(text)) != texts.end();
  }
};

using Kinds = testing::Types<notes::Ckddy, notes::Ckpk>;
TYPED_TEST_SUITE(StockOutNoteTest, Kinds);

TYPED_TEST(StockOutNoteTest, TheWholeRoadOfANote) {
  using N = Names<TypeParam>;
  ui::ScriptedPrompts& prompts = this->prompts_;
  whenShown<TypeParam>([this, &prompts](TypeParam& f) {
    EXPECT_EQ(f.windowTitle(), N::caption);
    auto* tabs = f.template ctl<QTabWidget>("SSTab1");
    EXPECT_EQ(tabs->tabText(0), N::tabs[0]);
    EXPECT_EQ(tabs->tabText(1), N::tabs[1]);
    EXPECT_EQ(f.text("Label10"), N::heading);
    openedAndFoundTheCustomer(f);

    // A typed date and remark survive the picker.
    f.setText("Text32", "2024-01-02");
    f.setText("Text36", "月底盘点");

    // Five lines through the picker, each with its own key; the item's remark stays out.
    const std::pair<const char*, const char*> entries[] = {
        {"A01", "10"}, {"A02", "5"}, {"B7", "4"}, {"012", "2"}, {"12", "1"}};
    for (int k = 1; k <= 5; ++k) {
      const notes::LineBoxes& b = notes::standardNoteLines()[size_t(k - 1)];
      const QString hh = entries[k - 1].first;
      whenShown<pickers::StockItemPicker>([k, hh](pickers::StockItemPicker& p) {
        EXPECT_EQ(p.text("Label1"), QString(N::keyStem) + QString::number(k));
        chooseItem(p, hh);
        click(p, "Command1");
      });
      click(f, b.picker);
      EXPECT_EQ(f.text(b.hh), hh);
      EXPECT_EQ(f.focusedName(), b.qty);
      f.setText(b.qty, entries[k - 1].second);
    }
    EXPECT_EQ(f.text("Text8"), "螺丝M6");
    EXPECT_EQ(f.text("Text37"), "螺丝");
    EXPECT_EQ(f.text("Text38"), "M6");
    EXPECT_EQ(f.text("Text12"), "");   // A01's remark "常用" is not taken
    EXPECT_EQ(f.text("Text27"), "");   // nor B7's "薄"
    EXPECT_EQ(f.text("Text58"), "100");  // line 1's stock
    EXPECT_EQ(f.text("Text32"), "2024-01-02");
    EXPECT_EQ(f.text("Text36"), "月底盘点");
    EXPECT_EQ(f.text("Text99"), "104.9");
    EXPECT_EQ(f.text("Text98"), "壹佰零肆元玖角整");

    // 价格为空: prices, amounts, total and capitals empty; the rest kept.
    click(f, "Command2");
    for (const notes::LineBoxes& b : notes::standardNoteLines()) {
      EXPECT_EQ(f.text(b.price), "") << b.price.toStdString();
      EXPECT_EQ(f.text(b.amount), "") << b.amount.toStdString();
      EXPECT_FALSE(f.text(b.qty).isEmpty());
      EXPECT_FALSE(f.text(b.hh).isEmpty());
    }
    EXPECT_EQ(f.text("Text99"), "");
    EXPECT_EQ(f.text("Text98"), "");
    EXPECT_EQ(f.text("Text58"), "100");
    // A price typed again counts at once.
    f.setText("Text24", "0.25");
    EXPECT_EQ(f.text("Text26"), "1");
    EXPECT_EQ(f.text("Text99"), "1");
    EXPECT_EQ(f.text("Text98"), "壹元整");

    prompts.answer(ui::Answer::Yes);
    click(f, "Command16");

    // Cleared for the next note, the numbers advanced, the customer and maker kept.
    EXPECT_EQ(f.text("Text6"), "");
    EXPECT_EQ(f.text("Text80"), "");
    EXPECT_EQ(f.text("Text37"), "");  // the hidden name goes with its line
    EXPECT_EQ(f.text("Text99"), "");
    EXPECT_EQ(f.text("Text98"), "整");
    EXPECT_EQ(f.text("Text42"), "37");
    EXPECT_EQ(f.text("Text49"), "37");
    EXPECT_EQ(f.text("Text2"), "36");
    EXPECT_EQ(f.text("Text3"), "青山建材");
    EXPECT_EQ(f.text("Text103"), "张三");
    EXPECT_EQ(f.text("Text32"), kToday);
    f.unload();
  });
  ui::showModal<TypeParam>();

  // One question, no payment method asked for.
  ASSERT_EQ(prompts.messages(), std::vector<QString>{"是否确认打印？"});
  EXPECT_EQ(prompts.asked[0].title, "出库单打印");
  EXPECT_EQ(prompts.asked[0].icon, ui::Icon::Question);

  // One ckb row per line, column by column.
  const std::vector<QStringList> saved =
      this->rows("select * from ckb where shdxtbh = '36' order by rowid");
  ASSERT_EQ(saved.size(), 5u);
  const QStringList lineColumns[] = {{"A01", "螺丝", "M6", "个", "10", "", "", ""},
                                     {"A02", "螺母", "M6", "个", "5", "", "", ""},
                                     {"B7", "垫片", "Φ8", "片", "4", "0.25", "1", ""},
                                     {"012", "扳手", "12寸", "把", "2", "", "", ""},
                                     {"12", "钳子", "8寸", "把", "1", "", "", ""}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(saved[size_t(k)],
              savedRow({"36", "36", "青山建材", "2024-01-02"}, "fkfs", lineColumns[k], "张三"))
        << "line " << k + 1;
  }

  // The stock lowered; its value at the note's price (none where the price was emptied).
  const std::vector<QStringList> stock = this->rows("select hh, sl, je from kcb order by rowid");
  const std::vector<QStringList> expectedStock{{"A01", "90", "0"}, {"A02", "45", "0"},
                                               {"B7", "16", "4"},  {"012", "3", "0"},
                                               {"12", "2", "0"},   {"C3", "10", "0"}};
  EXPECT_EQ(stock, expectedStock);

  // Printed on the compact delivery page; the company name at 12 points while its size is unset.
  print::RecordingPrinter& job = this->lastJob();
  EXPECT_TRUE(this->printed("送       货       单"));
  EXPECT_TRUE(this->printed("青山建材"));
  EXPECT_TRUE(this->printed("月底盘点"));
  EXPECT_TRUE(this->printed("壹元整"));
  EXPECT_EQ(job.ops[17].text, "青禾商贸");
  EXPECT_DOUBLE_EQ(job.ops[17].fontSize, 12);
  EXPECT_EQ(job.ops.back().kind, print::PrintOp::EndDoc);
}

TYPED_TEST(StockOutNoteTest, ARefusedOrFailedNoteLeavesEveryTableAsItWas) {
  struct Case {
    const char* what;
    std::function<void(TypeParam&)> spoil;
    enum { None, Print, Write } failure;
    QString message;
    QString focus;
  };
  const Case cases[] = {
      // Line 1 is booked before line 2 is refused: the booking goes back too.
      {"line 2 above the stock",
       [](TypeParam& f) {
         f.setText("Text14", "A02");
         f.setText("Text16", "51");
       },
       Case::None, "2出库数量不能大于库存数量", "Text9"},
      {"two lines of one item above its stock",
       [](TypeParam& f) {
         f.setText("Text6", "12");
         f.setText("Text9", "2");
         f.setText("Text14", "12");
         f.setText("Text16", "2");
       },
       Case::None, "2出库数量不能大于库存数量", "Text9"},
      {"a filled line after a line without quantity",
       [](TypeParam& f) {
         f.setText("Text21", "B7");
         f.setText("Text23", "1");
       },
       Case::None, notes::strayLineMessage({3, 2}), "Text16"},
      {"no product", [](TypeParam& f) { f.setText("Text6", ""); }, Case::None, "请选择产品",
       "Command1"},
      {"no quantity", [](TypeParam& f) { f.setText("Text9", ""); }, Case::None, "请输入数量",
       "Text9"},
      {"not a date", [](TypeParam& f) { f.setText("Text32", "明天"); }, Case::None,
       "请输入正确的日期", "Text32"},
      {"the printer fails", [](TypeParam&) {}, Case::Print, "打印没有完成", ""},
      {"the rows cannot be written", [](TypeParam&) {}, Case::Write, "没有保存成功", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TypeParam& f = this->open();
    this->fillValidNote(f);
    c.spoil(f);
    const NoteFormTest::Snapshot before = this->snapshot();
    this->prompts_.clear();
    this->prompts_.answer(ui::Answer::Yes);
    this->failPrints(c.failure == Case::Print);
    if (c.failure == Case::Write) {
      this->db_->exec("create trigger ckb_full before insert on ckb "
                      "begin select raise(abort, 'disk full'); end");
    }
    click(f, "Command16");
    if (c.failure == Case::Write) this->db_->exec("drop trigger ckb_full");
    ASSERT_EQ(this->prompts_.asked.size(), 2u);
    const ui::ScriptedPrompts::Asked& said = this->prompts_.asked[1];
    EXPECT_EQ(said.title, "信息提示");
    if (c.failure != Case::None) {
      EXPECT_TRUE(said.text.contains(c.message)) << said.text.toStdString();
      EXPECT_EQ(f.text("Text6"), "A01");  // the note stays for another try
    } else {
      EXPECT_EQ(said.text, c.message);
      EXPECT_EQ(f.focusedName(), c.focus);
      EXPECT_TRUE(this->jobs_.empty());
    }
    EXPECT_EQ(this->snapshot(), before);
    EXPECT_EQ(f.text("Text42"), "36");
    this->failPrints(false);
    f.unload();
    testing_support::settle();
  }
}

// A print the print service could not confirm (its answer lost, the service gone after): the
// user says whether note №36 came out. Yes saves it as printed and moves on; no leaves every
// table and the form as they were, and says that its paper, should it come out, is void, naming it
// by its customer and first item (the next note may bear №36 too).
TYPED_TEST(StockOutNoteTest, APrintThatMayHaveComeOutIsSavedOnlyWhenTheUserSaysItCameOut) {
  const QString why = "打印服务没有应答（10 秒内没有回答），之后也问不到打印服务，无法确认打印机 P 是否收到了打印内容";
  for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
    const bool cameOut = answer == ui::Answer::Yes;
    SCOPED_TRACE(cameOut ? "it came out" : "it did not");
    TypeParam& f = this->open();
    this->fillValidNote(f);
    const NoteFormTest::Snapshot before = this->snapshot();
    this->prompts_.clear();
    this->prompts_.answer(ui::Answer::Yes).answer(answer);
    this->failPrints(true, why);
    click(f, "Command16");
    this->failPrints(false);
    ASSERT_GE(this->prompts_.asked.size(), 2u);
    const ui::ScriptedPrompts::Asked& asked = this->prompts_.asked[1];
    const QString note = Names<TypeParam>::noteName;
    EXPECT_EQ(asked.text, why + "。\n" + note + " №36打印出来了吗？\n打印出来了按“是”，" + note +
                              "保存为已打印；没有打印出来按“否”，" + note + "不保存，留在单上。");
    EXPECT_EQ(asked.buttons, ui::Buttons::GuardedYesNo);
    if (cameOut) {
      EXPECT_EQ(this->prompts_.asked.size(), 2u);
      EXPECT_EQ(this->count("ckb"), int(before.notes.size()) + 1);
      EXPECT_EQ(this->stockOf("A01"), "98");
      EXPECT_EQ(f.text("Text42"), "37");
      EXPECT_EQ(f.text("Text6"), "");
    } else {
      ASSERT_EQ(this->prompts_.asked.size(), 3u);
      EXPECT_EQ(this->prompts_.asked[2].text,
                "打印没有完成，" + note + "没有保存，库存没有改变。\n如果打印机之后仍打印出" + note +
                    " №36（客户：星河五金，第一项：A01 螺丝M6），那张作废，请丢掉。");
      EXPECT_EQ(this->snapshot(), before);
      EXPECT_EQ(f.text("Text42"), "36");
      EXPECT_EQ(f.text("Text6"), "A01");
    }
    f.unload();
    testing_support::settle();
    if (cameOut) this->db_->exec("delete from ckb where shdxtbh = '36'");
    if (cameOut) this->db_->exec("update kcb set sl = 100 where hh = 'A01'");
  }
}

TYPED_TEST(StockOutNoteTest, TheLauncherOpensTheFormModallyAndItsExitUnloadsIt) {
  using N = Names<TypeParam>;
  EXPECT_TRUE(ui::FormRegistry::has(N::form));
  bool shownModal = false;
  whenShown<TypeParam>([&shownModal](TypeParam& f) {
    shownModal = f.windowModality() == Qt::ApplicationModal;
    click(f, "Command7");
  });
  EXPECT_TRUE(ui::FormRegistry::open(N::form, true));
  EXPECT_TRUE(shownModal);
  EXPECT_FALSE(ui::isLoaded<TypeParam>());
}

class StockOutNotesTogether : public NoteFormTest {
 protected:
  // Prints a one-line note of item C3 on the form F and closes it.
  template <class F>
  void printOne(bool payment) {
    F& f = shown<F>();
    f.setText("Text6", "C3");
    f.setText("Text9", "1");
    f.setText("Text10", "4.5");
    if (payment) click(f, "Option3");
    prompts_.answer(ui::Answer::Yes);
    click(f, "Command16");
    f.unload();
    testing_support::settle();
  }
};

TEST_F(StockOutNotesTogether, TheStockOutNotesContinueOneNumbering) {
  printOne<notes::Stjyx2>(true);
  printOne<notes::Ckddy>(false);
  printOne<notes::Ckpk>(false);
  EXPECT_EQ(rows("select shdxtbh, shdhm, fkfs from ckb where hh = 'C3' order by rowid"),
            (std::vector<QStringList>{{"36", "36", "现付"}, {"37", "37", "fkfs"},
                                      {"38", "38", "fkfs"}}));
  EXPECT_EQ(stockOf("C3"), "7");

  // A number box that holds no number goes on from the system number.
  notes::Ckpk& f = shown<notes::Ckpk>();
  EXPECT_EQ(f.text("Text49"), "39");
  f.setText("Text49", "盘亏");
  f.setText("Text6", "C3");
  f.setText("Text9", "1");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  EXPECT_EQ(scalar("select shdhm from ckb where shdxtbh = '39'"), "盘亏");
  EXPECT_EQ(f.text("Text49"), "40");
  EXPECT_EQ(f.text("Text42"), "40");
}

// The loss note prints with the shared settings; a settings file that cannot be written is
// reported.
TEST_F(StockOutNotesTogether, TheLossNotePrintsWithTheSharedSettingsAndTellsAFailedSave) {
  for (auto [key, value] : {std::pair{"gs4text35", "570"}, {"gs4text39", "-85.5"},
                            {"gs4text110", "16"}}) {
    ini::write("tjyx8.ini", "MyApp", key, value);
  }
  notes::Ckpk& f = shown<notes::Ckpk>();
  f.setText("Text6", "A01");
  f.setText("Text9", "1");
  prompts_.answer(ui::Answer::Yes);
  click(f, "Command16");
  const print::PrintOp& company = lastJob().ops[17];
  EXPECT_EQ(company.text, "青禾商贸");
  EXPECT_DOUBLE_EQ(company.fontSize, 16);
  EXPECT_DOUBLE_EQ(company.x, 3990 + 570);
  EXPECT_DOUBLE_EQ(company.y, 1026 - 85.5);

  ASSERT_TRUE(QFile::remove(file("tjyx8.ini")));
  ASSERT_TRUE(QDir().mkdir(file("tjyx8.ini")));
  prompts_.clear();
  click(f, "Command11");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.contains("打印设置没有保存"))
      << prompts_.asked[0].text.toStdString();
}

// Enter in line 1's quantity keeps the focus there on format one and the two stocktaking notes;
// the quantities of lines 2 to 5 pass it on to their unit price.
TEST_F(StockOutNotesTogether, EnterInLineOnesQuantityKeepsTheFocus) {
  const std::pair<const char*, std::function<ui::Form&()>> forms[] = {
      {"ckddy", [this]() -> ui::Form& { return shown<notes::Ckddy>(); }},
      {"ckpk", [this]() -> ui::Form& { return shown<notes::Ckpk>(); }},
      {"ckpy", [this]() -> ui::Form& { return shown<notes::Ckpy>(); }}};
  for (const auto& [name, open] : forms) {
    SCOPED_TRACE(name);
    ui::Form& f = open();
    auto enterIn = [&f](const QString& box) {
      f.focus(box);
      QTest::keyClick(f.control(box), Qt::Key_Return);
      return f.focusedName();
    };
    EXPECT_EQ(enterIn("Text9"), "Text9");
    EXPECT_EQ(enterIn("Text16"), "Text17");
    EXPECT_EQ(enterIn("Text80"), "Text81");
    EXPECT_EQ(enterIn("Text10"), "Text10");
    f.unload();
  }
}

}  // namespace

// A note form's questions on real message boxes, answered by the keys a clerk types (on the X
// screen real keys through the X server): "是否确认打印？" takes Enter and Esc once its first second
// is over; whether a note came out takes nothing typed ahead, nor Enter or Esc, and only Alt+Y or
// Alt+N answers it.
#include <QMessageBox>

#include "note_test_support.h"
#include "notes/delivery/stjyx2.h"
#include "notes/print_journal.h"
#include "support/at_the_question.h"

using namespace note_testing;
using notes::Stjyx2;
using testing_support::AtTheQuestion;
using testing_support::typeKey;

namespace {

// Prompts that put each question whose text holds `onScreen` on a real message box; the test's
// script answers the rest. Every message is recorded in the script.
class PartlyOnScreen : public ui::Prompts {
 public:
  PartlyOnScreen(ui::ScriptedPrompts& scripted, QString onScreen)
      : scripted_(scripted), onScreen_(std::move(onScreen)) {
    ui::setPrompts(this);
  }
  ~PartlyOnScreen() override { ui::setPrompts(&scripted_); }
  PartlyOnScreen(const PartlyOnScreen&) = delete;
  PartlyOnScreen& operator=(const PartlyOnScreen&) = delete;

  ui::Answer message(const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons,
                     ui::Answer defaultButton) override {
    if (!text.contains(onScreen_)) return scripted_.message(text, title, icon, buttons, defaultButton);
    scripted_.asked.push_back({ui::ScriptedPrompts::Asked::Message, text, title, icon, buttons, defaultButton});
    return ui::QtPrompts().message(text, title, icon, buttons, defaultButton);
  }
  QString openFileName(const QString& t, const QString& f, const QString& s) override {
    return scripted_.openFileName(t, f, s);
  }
  QString saveFileName(const QString& t, const QString& f, const QString& s) override {
    return scripted_.saveFileName(t, f, s);
  }
  bool openUrl(const QUrl& url) override { return scripted_.openUrl(url); }
  bool startCalculator() override { return scripted_.startCalculator(); }

 private:
  ui::ScriptedPrompts& scripted_;
  QString onScreen_;
};

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Steps that type `keys`, one every `everyMs` from `fromMs` on.
std::vector<AtTheQuestion::Step> typing(const std::vector<Key>& keys, int fromMs, int everyMs) {
  std::vector<AtTheQuestion::Step> steps;
  int at = fromMs;
  for (const Key& k : keys) {
    steps.push_back({at, QStringLiteral("the key at %1 ms").arg(at), [k](QWidget*) { typeKey(k.key, k.modifiers); }});
    at += everyMs;
  }
  return steps;
}

class NoteQuestionsTest : public NoteFormTest {
 protected:
  Stjyx2& filled() {
    Stjyx2& f = shown<Stjyx2>();
    f.setText("Text6", "A01");
    f.setText("Text8", "螺丝M6");
    f.setText("Text67", "个");
    f.setText("Text9", "2");
    f.setText("Text10", "0.5");
    click(f, "Option3");
    return f;
  }
};

// "是否确认打印？" is routine: a wrong answer costs nothing. Keys in its first second are dropped
// (an Esc there does not cancel the print, an Enter there does not print); after it, Enter prints
// and saves the note, Esc leaves everything as it was.
TEST_F(NoteQuestionsTest, ThePrintsConfirmationTakesEnterAndEscOnceItsFirstSecondIsOver) {
  struct Case {
    const char* what;
    Key early;  // in the first second: dropped
    Key press;  // after it
    bool printed;
  };
  const Case cases[] = {{"Enter", {Qt::Key_Escape}, {Qt::Key_Return}, true},
                        {"Esc", {Qt::Key_Return}, {Qt::Key_Escape}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stjyx2& f = filled();
    const int saved = count("ckb");
    const size_t jobs = jobs_.size();
    prompts_.clear();
    PartlyOnScreen onScreen(prompts_, QStringLiteral("是否确认打印？"));
    AtTheQuestion user(typing({c.early, c.early}, 200, 300));
    user.thenUntilGone({1200, "the answer", [&c](QWidget*) { typeKey(c.press.key, c.press.modifiers); }});
    click(f, "Command16");
    EXPECT_TRUE(user.came());
    EXPECT_FALSE(user.outlasted()) << "the question stayed up";
    EXPECT_TRUE(user.goneBefore.isEmpty()) << "answered before " << user.goneBefore.join(", ").toStdString();
    ASSERT_FALSE(prompts_.asked.empty());
    EXPECT_EQ(prompts_.asked[0].buttons, ui::Buttons::RoutineYesNo);
    EXPECT_EQ(count("ckb"), c.printed ? saved + 1 : saved);
    EXPECT_EQ(stockOf("A01"), c.printed ? "98" : "100");
    EXPECT_EQ(jobs_.size(), c.printed ? jobs + 1 : jobs);
    if (!c.printed) EXPECT_EQ(f.focusedName(), "Command8");
    f.unload();
    testing_support::settle();
    db_->exec("delete from ckb where shdxtbh <> '35'");
    db_->exec("update kcb set sl = 100 where hh = 'A01'");
  }
}

// Whether a note came out is guarded: its answer books or drops the note. The clerk typing the next
// note's customer in pinyin at 8 keys a second ("wang nan", Tab, 1002, Enter) as it shows, its "n"s
// and the rest coming after its first second, then Enter and Esc, leave it up with nothing booked and nothing dropped: the note is not in
// the books, its record of a print in doubt still there. Alt+Y then books it, Alt+N drops it.
TEST_F(NoteQuestionsTest, KeysTypedAheadLeaveTheQuestionWhetherANoteCameOutUpAndOnlyAltAnswersIt) {
  const QString why = "打印服务没有应答（10 秒内没有回答），之后也问不到打印服务，无法确认打印机 P 是否收到了打印内容";
  std::vector<Key> pinyin;
  for (const char c : std::string("wang nan")) pinyin.push_back({c == ' ' ? Qt::Key_Space : Qt::Key(Qt::Key_A + (c - 'a'))});
  pinyin.push_back({Qt::Key_Tab});
  for (const Qt::Key k : {Qt::Key_1, Qt::Key_0, Qt::Key_0, Qt::Key_2}) pinyin.push_back({k});
  pinyin.push_back({Qt::Key_Return});
  for (const bool cameOut : {true, false}) {
    SCOPED_TRACE(cameOut ? "Alt+Y" : "Alt+N");
    Stjyx2& f = filled();
    const Snapshot before = snapshot();
    prompts_.clear();
    prompts_.answer(ui::Answer::Yes);  // 是否确认打印？
    failPrints(true, why);
    PartlyOnScreen onScreen(prompts_, QStringLiteral("打印出来了吗"));
    std::vector<AtTheQuestion::Step> steps = typing(pinyin, 400, 125);
    for (const AtTheQuestion::Step& s : typing({{Qt::Key_Return}, {Qt::Key_Escape}, {Qt::Key_Enter}}, 2300, 150))
      steps.push_back(s);
    bool looked = false;
    steps.push_back({2900, "the look at the books", [&](QWidget*) {
                       looked = true;
                       EXPECT_EQ(snapshot(), before) << "booked while the question is up";
                       EXPECT_EQ(notes::PrintJournal::records().size(), 1u) << "dropped while the question is up";
                     }});
    AtTheQuestion user(steps);
    user.thenUntilGone({3100, "the answer", [cameOut](QWidget*) {
                          typeKey(cameOut ? Qt::Key_Y : Qt::Key_N, Qt::AltModifier);
                        }});
    click(f, "Command16");
    failPrints(false);
    EXPECT_TRUE(user.came());
    EXPECT_TRUE(looked);
    EXPECT_FALSE(user.outlasted()) << "Alt+" << (cameOut ? "Y" : "N") << " did not answer";
    EXPECT_TRUE(user.goneBefore.isEmpty()) << "answered before " << user.goneBefore.join(", ").toStdString();
    ASSERT_GE(prompts_.asked.size(), 2u);
    EXPECT_EQ(prompts_.asked[1].buttons, ui::Buttons::GuardedYesNo);
    if (cameOut) {
      EXPECT_EQ(count("ckb"), int(before.notes.size()) + 1);
      EXPECT_EQ(stockOf("A01"), "98");
      EXPECT_EQ(f.text("Text42"), "37");
    } else {
      EXPECT_EQ(snapshot(), before);
      EXPECT_TRUE(notes::PrintJournal::records().empty());
      EXPECT_EQ(f.text("Text42"), "36");
      EXPECT_EQ(f.text("Text6"), "A01");
    }
    f.unload();
    testing_support::settle();
    db_->exec("delete from ckb where shdxtbh <> '35'");
    db_->exec("update kcb set sl = 100 where hh = 'A01'");
    for (const notes::PrintRecord& r : notes::PrintJournal::records()) notes::PrintJournal::remove(r.id);
  }
}

}  // namespace

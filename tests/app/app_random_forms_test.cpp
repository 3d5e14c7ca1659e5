// Every registered form driven with random keys, texts, clicks, answers to questions and picker
// returns, from fixed seeds and for a bounded number of events: nothing may end the program, let
// an exception through, name a control the form lacks or hang. Forms added later are covered
// through the form registry.
//
// A second run does the same with real message boxes, each with its own event loop as in the
// program, answered by one of their buttons. A third stays on the note lines of every form that
// has them: typing (also through an input method), Tab, Backtab and Enter as the keyboard delivers
// them to the focused box, the line's picker opened and answered or closed, the print button;
// with real message boxes too.
//
// A fourth run, on the X platform (under a virtual X server with a window manager, its own CTest
// entry), does the second and third again and checks every window the program shows on the X
// screen itself: once shown, its pixels there must become the ones it paints (a window left
// unpainted stays so; ten seconds are given, which only a frozen machine needs).
//
// LEDGER_RANDOM_EVENTS (events per form and seed, default 150), LEDGER_RANDOM_SEEDS (seeds per
// form, default 2) and LEDGER_RANDOM_FIRST_SEED (default 1: seeds n × 7919 from n = 1) make a
// longer hunt, e.g. in the sanitizer build.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include "data/files.h"
#include "app/startup.h"
#include "data/tables.h"
#include "notes/note_form.h"
#include "pickers/picker.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/ui/form.h"
#include "platform/ui/form_names.h"
#include "platform/ui/prompts.h"
#include "support/print_jobs.h"
#include "support/screen_check.h"
#include "support/test_support.h"

namespace {

int fromEnvironment(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

// Seed n of a run: n × 7919, counted from LEDGER_RANDOM_FIRST_SEED.
quint32 seedNumber(int n) {
  return quint32((fromEnvironment("LEDGER_RANDOM_FIRST_SEED", 1) + n - 1) * 7919);
}

// Texts a user might type, the awkward ones included.
const QStringList kTexts = {
    "",        " ",        "A01",     "012",      "螺丝",       "1",      "0",       "-1",
    "2.5",     "1e309",    "-1e400",  "1e200",    "9999999999999999999999", "abc",  "'",
    "%",       "_",        "\\",      "a'; drop table kcb; --", "2026-03-01", "2026/3/1",
    "13/45/2026", "星河五金", "  青禾  ", QString(300, QChar(u'货')), "\t", "1,5", "NaN",
    "1 000",   "①②③",     "😀",       QString(40, 'x')};

const int kKeys[] = {Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,
                     Qt::Key_Escape, Qt::Key_Down,   Qt::Key_Up,     Qt::Key_Left,
                     Qt::Key_Right, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Home,
                     Qt::Key_End,   Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Space,
                     Qt::Key_F1,    Qt::Key_F4,      Qt::Key_A,      Qt::Key_1};

// Types a text key by key, as the keyboard (or an input method, for Chinese) would.
void typeText(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
}

// Presses and releases one key on a widget.
void pressKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QString text;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) text = "\r";
  else if (key == Qt::Key_Tab) text = "\t";
  else if (key == Qt::Key_Space) text = " ";
  else if (key == Qt::Key_A) text = "a";
  else if (key == Qt::Key_1) text = "1";
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

// What a note line's boxes are typed with most: numbers, awkward ones among them.
const QStringList kLineTexts = {"1",    "2.5",   "10",     "0",   "-3",  "1e309", "0.001",
                                "999999999999999", "abc", "A01", "012", "螺丝", "",  " ",
                                "1e200", "NaN",  "个",    "M8×30"};

// Commits `text` through an input method, as Chinese is typed: a preedit first, then the commit;
// with `pending` the preedit is left open (the next key, a Tab say, comes while it is composed).
void composeText(QWidget* w, const QString& text, bool pending) {
  QInputMethodEvent preedit(QStringLiteral("luo"), {});
  QApplication::sendEvent(w, &preedit);
  if (pending) return;
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(w, &commit);
}

// Prompts that show real message boxes, each running its own event loop as in the program (file
// dialogs still come from the script).
class MessageBoxPrompts : public ui::ScriptedPrompts {
 public:
  ui::Answer message(const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons,
                     ui::Answer defaultButton) override {
    ++shown;
    return real_.message(text, title, icon, buttons, defaultButton);
  }
  long shown = 0;

 private:
  ui::QtPrompts real_;
};

using testing_support::ScreenCheck;

// A window the X screen does not show painted fails the running test.
void notPainted(const std::string& what) { ADD_FAILURE() << what; }

class RandomFormsTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    app::prepareDataFiles();
    seedTables();
  }
  void TearDown() override {
    ui::setPrompts(&prompts_);
    closeAll();
    AppFolderTest::TearDown();
  }

  // A few rows in every table of every file, so lists, pickers and queries have something.
  void seedTables() {
    for (const char* file : {data::kMainDb, data::kSecondDb, data::kPreprintDb, data::kRecipientDb}) {
      auto db = db::Database::open(QString::fromUtf8(file));
      for (const db::TableDef& table : db::tablesOf(QString::fromUtf8(file))) {
        QStringList marks;
        for (int i = 0; i < table.columns.size(); ++i) marks << "?";
        for (int r = 0; r < 6; ++r) {
          QVariantList values;
          for (int c = 0; c < table.columns.size(); ++c) {
            const QString& column = table.columns[c];
            if (column.contains("rq")) values << QString("2026-03-0%1").arg(r + 1);
            else if (column == "hh") values << QStringList{"A01", "012", "B7", " A01", "", "Z"}[r];
            else if (c % 3 == 0) values << QString::number(r * 7 % 5);
            else values << QStringList{"螺丝", "扳手", "星河五金", "", "1e309", "x"}[(r + c) % 6];
          }
          db->exec(QString("insert into %1 (%2) values (%3)")
                       .arg(table.name, table.columns.join(','), marks.join(',')),
                   values);
        }
      }
    }
  }

  static QList<ui::Form*> visibleForms() {
    QList<ui::Form*> forms;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<ui::Form*>(w); f && f->isVisible()) forms << f;
    }
    return forms;
  }

  static void closeAll() {
    for (int round = 0; round < 5 && !visibleForms().isEmpty(); ++round) {
      for (ui::Form* f : visibleForms()) f->unload();
      QApplication::processEvents();
    }
  }

  // The window the user would act on: the modal form in front, otherwise any visible form.
  ui::Form* target() {
    if (auto* modal = qobject_cast<ui::Form*>(QApplication::activeModalWidget())) return modal;
    const QList<ui::Form*> forms = visibleForms();
    return forms.isEmpty() ? nullptr : forms[int(random_.bounded(forms.size()))];
  }

  // The answers and file names the next questions and file dialogs get.
  void script(ui::ScriptedPrompts& prompts) {
    prompts.answers.push_back(QList<ui::Answer>{ui::Answer::Yes, ui::Answer::No, ui::Answer::Ok,
                                                ui::Answer::Cancel}[int(random_.bounded(4))]);
    prompts.fileNames.push_back(random_.bounded(3) == 0 ? QString()
                                                        : file(QString("pick%1.xlsx").arg(random_.bounded(3))));
  }

  // A real message box in front is answered with one of its buttons.
  bool answerMessageBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    const QList<QAbstractButton*> buttons = box->buttons();
    if (!buttons.isEmpty()) buttons[int(random_.bounded(buttons.size()))]->click();
    return true;
  }

  // One random action on one random control of the form in front.
  void act() {
    ++events_;
    script(boxes_ ? *boxes_ : prompts_);
    if (answerMessageBox()) return;
    ui::Form* form = target();
    if (!form) return;
    // Nested windows (a picker over a picker) are sent back after a while.
    if (depth_ > 2 || random_.bounded(60) == 0) {
      pressKey(form, Qt::Key_Escape);
      if (depth_ > 3) form->hide();
      return;
    }
    actOn(form);
  }

  // One random action on one random control of `form`.
  void actOn(ui::Form* form) {
    QList<QWidget*> controls;
    for (QWidget* w : form->findChildren<QWidget*>()) {
      if (w->isVisible() && w->isEnabled() && !w->objectName().isEmpty() &&
          !w->objectName().startsWith("qt_")) {
        controls << w;
      }
    }
    if (controls.isEmpty()) return;
    QWidget* w = controls[int(random_.bounded(controls.size()))];
    last_ = (form->objectName() + "/" + w->objectName()).toStdString();
    ++depth_;
    const int what = int(random_.bounded(10));
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      QTest::mouseClick(button, Qt::LeftButton);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
      const int rows = view->model()->rowCount(), columns = view->model()->columnCount();
      if (rows > 0 && columns > 0) {
        const QModelIndex index = view->model()->index(int(random_.bounded(rows)),
                                                       int(random_.bounded(columns)));
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        if (what < 6) QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        else if (what < 8) QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        else pressKey(view, kKeys[random_.bounded(int(std::size(kKeys)))]);
      }
    } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && what < 4 && combo->count() > 0) {
      combo->setCurrentIndex(int(random_.bounded(combo->count())));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && tabs->count() > 0) {
      tabs->setCurrentIndex(int(random_.bounded(tabs->count())));
    } else if (what < 5 && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                            qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w))) {
      w->setFocus();
      if (auto* line = qobject_cast<QLineEdit*>(w); line && what < 2) line->clear();
      typeText(w, kTexts[int(random_.bounded(kTexts.size()))]);
    } else {
      w->setFocus();
      pressKey(w, kKeys[random_.bounded(int(std::size(kKeys)))],
               what == 9 ? Qt::ShiftModifier : Qt::NoModifier);
    }
    --depth_;
  }

  // --- the note lines ---------------------------------------------------------------------

  // One action of the note-line run: a message box in front is answered; a picker in front is
  // chosen from, confirmed, or closed; otherwise the note form's lines are typed into.
  void actOnLines() {
    ++events_;
    script(*boxes_);
    if (answerMessageBox()) return;
    QWidget* modal = QApplication::activeModalWidget();
    ui::Form* form = target();
    if (!form) return;
    last_ = form->objectName().toStdString();
    ++depth_;
    if (auto* picker = qobject_cast<pickers::Picker*>(form)) {
      actOnPicker(picker);
    } else if (auto* note = dynamic_cast<notes::NoteWindow*>(form); note && (!modal || form == modal)) {
      actOnLine(note);
    } else if (random_.bounded(8) == 0) {
      form->close();  // another window the lines opened: used a little, then closed
    } else {
      actOn(form);
    }
    --depth_;
  }

  void actOnPicker(pickers::Picker* picker) {
    const int what = int(random_.bounded(10));
    auto* grid = picker->ctl<QTableView>(picker->config().handles.grid);
    if (what < 4 && grid && grid->model() && grid->model()->rowCount() > 0) {
      const QModelIndex index = grid->model()->index(int(random_.bounded(grid->model()->rowCount())), 0);
      grid->scrollTo(index);
      const QPoint at = grid->visualRect(index).center();
      if (what < 3) QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
      else QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    } else if (what < 7) {
      if (auto* confirm = picker->ctl<QAbstractButton>(picker->config().handles.confirmButton)) {
        QTest::mouseClick(confirm, Qt::LeftButton);
      }
    } else if (what < 9) {
      actOn(picker);
    } else {
      picker->close();  // the close box
    }
  }

  // The key goes where the keyboard sends it: to the box that has the focus.
  void pressOnFocus(ui::Form* form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = form->focusWidget();
    pressKey(focused ? focused : form, key, modifiers);
  }

  void actOnLine(notes::NoteWindow* form) {
    const std::vector<notes::LineBoxes> lines = form->lineBoxes();
    if (lines.empty()) return actOn(form);
    // Line 3 half of the time.
    const size_t k = lines.size() > 2 && random_.bounded(2) == 0 ? 2 : random_.bounded(int(lines.size()));
    const notes::LineBoxes& line = lines[k];
    QStringList boxes = line.visible();
    if (!line.picker.isEmpty()) boxes << line.picker;
    QWidget* w = form->control(boxes[int(random_.bounded(boxes.size()))]);
    const int what = int(random_.bounded(20));
    const bool usable = w && w->isVisible() && w->isEnabled();
    if (what < 8 && usable) {
      // Into a box of the line, typed or composed, then on with the keyboard.
      if (random_.bounded(2) == 0) QTest::mouseClick(w, Qt::LeftButton);
      else w->setFocus(Qt::TabFocusReason);
      QWidget* focused = form->focusWidget() ? form->focusWidget() : w;
      if (auto* box = qobject_cast<QLineEdit*>(focused); box && random_.bounded(2) == 0) box->selectAll();
      const QString text = kLineTexts[int(random_.bounded(kLineTexts.size()))];
      if (random_.bounded(4) == 0) composeText(focused, text, random_.bounded(4) == 0);
      else typeText(focused, text);
      const int keys[] = {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return};
      pressOnFocus(form, keys[random_.bounded(int(std::size(keys)))]);
    } else if (what < 13) {
      const int keys[] = {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab,
                          Qt::Key_Return, Qt::Key_Enter, Qt::Key_Down, Qt::Key_Up,
                          Qt::Key_Backspace, Qt::Key_Space};
      pressOnFocus(form, keys[random_.bounded(int(std::size(keys)))],
                   random_.bounded(6) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
    } else if (what < 16 && !line.picker.isEmpty()) {
      // The line's picker: its button clicked, or reached with Enter from the item number.
      if (random_.bounded(2) == 0) {
        if (auto* button = form->ctl<QAbstractButton>(line.picker); button && button->isEnabled())
          QTest::mouseClick(button, Qt::LeftButton);
      } else if (QWidget* hh = form->control(line.hh); hh && hh->isEnabled()) {
        hh->setFocus(Qt::TabFocusReason);
        pressOnFocus(form, Qt::Key_Return);
        pressOnFocus(form, Qt::Key_Return);
      }
    } else if (what == 16) {
      // The note printed as it stands (its questions and refusals in message boxes).
      if (auto* note = dynamic_cast<notes::NoteForm*>(form)) note->printAndSave();
      else actOn(form);
    } else if (what == 17) {
      // The form's other buttons (exit, the look-up's) and the rest, now and then.
      actOn(form);
    } else {
      pressOnFocus(form, Qt::Key_Tab);
    }
  }

  // Drives `form` from `seed` for `events` events; the timer also drives the modal windows an
  // action opens (their own event loops run it), which is how pickers are chosen from and left.
  enum class Run { EveryForm, EveryFormWithBoxes, NoteLines };

  // Drives each of `forms` from each seed (the seed numbers plus `offset`) and reports the figures.
  void runOver(const char* label, const QStringList& forms, quint32 offset, Run run) {
    ASSERT_FALSE(forms.isEmpty());
    const int events = fromEnvironment("LEDGER_RANDOM_EVENTS", 150);
    const int seeds = fromEnvironment("LEDGER_RANDOM_SEEDS", 2);
    std::optional<MessageBoxPrompts> boxes;  // in place of the scripted prompts while it lives
    if (run != Run::EveryForm) boxes_ = &boxes.emplace();
    startWatchdog();
    QElapsedTimer clock;
    clock.start();
    long total = 0;
    // How far it is, form by form: a busy machine, or the sanitizers' build, takes many minutes
    // over a run, and a run on the X screen is ended after minutes with nothing printed
    // (scripts/under-x.sh).
    int driven = 0;
    for (const QString& form : forms) {
      for (int s = 1; s <= seeds; ++s) {
        const quint32 seed = seedNumber(s) + offset;
        SCOPED_TRACE(QString("%1 seed %2").arg(form).arg(seed).toStdString());
        drive(form, seed, events, run == Run::NoteLines);
        total += events_;
      }
      std::printf("%s: %s, %d of %d forms, %.1f s\n", label, qPrintable(form), ++driven, int(forms.size()),
                  clock.elapsed() / 1000.0);
      std::fflush(stdout);
    }
    stopWatchdog();
    std::printf("%s: %d forms, seeds %u to %u, %ld events, %ld message boxes, %.1f s\n  %s\n", label,
                int(forms.size()), seedNumber(1) + offset, seedNumber(seeds) + offset, total,
                boxes ? boxes->shown : 0L, clock.elapsed() / 1000.0, qPrintable(forms.join(' ')));
    ui::setPrompts(&prompts_);
    boxes_ = nullptr;
  }

  // The forms with note lines.
  QStringList noteLineForms() {
    QStringList forms;
    for (const QString& name : ui::registeredFormNames()) {
      ui::FormRegistry::open(name, false);
      for (ui::Form* f : visibleForms()) {
        auto* note = dynamic_cast<notes::NoteWindow*>(f);
        if (note && note->objectName() == name && !note->lineBoxes().empty()) forms << name;
      }
      closeAll();
    }
    return forms;
  }

  // With `onLines`, the note-line run's actions.
  void drive(const QString& form, quint32 seed, int events, bool onLines = false) {
    random_.seed(seed);
    events_ = 0;
    const int end = events;
    ASSERT_TRUE(ui::FormRegistry::open(form, false)) << form.toStdString();
    // Each tick schedules the next one before it acts, so that the ticks go on inside the event
    // loop of a window the action opens (a repeating timer would wait for its slot to return).
    bool finished = false;
    std::function<void()> tick = [&] {
      if (finished) return;
      if (screen_ && screen_->waiting()) {
        QTimer::singleShot(5, tick);  // a window shown is not on screen yet
        return;
      }
      if (events_ >= end) {
        // An action still waits in a window in front (a message box, a picker): that window is
        // ended as the user would end it, one a turn, and the forms go only once no action waits;
        // a form unloaded under its own waiting handler is not something a user can do.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && depth_ > 0) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          if (box && !box->buttons().isEmpty()) box->buttons().first()->click();
          else if (!modal->close()) modal->hide();
          QTimer::singleShot(0, tick);
          return;
        }
        closeAll();
        if (depth_ == 0) {
          finished = true;
          return;
        }
        QTimer::singleShot(0, tick);
        return;
      }
      QTimer::singleShot(0, tick);
      if (visibleForms().isEmpty() && depth_ == 0) ui::FormRegistry::open(form, false);
      if (onLines) actOnLines();
      else act();
      progress_.fetch_add(1);
    };
    QTimer::singleShot(0, tick);
    while (!finished) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    closeAll();
  }

  // The watchdog: a hang (no event for half a minute) ends the run with a failure instead of
  // blocking it.
  void startWatchdog() {
    watchdog_ = std::thread([this] {
      long last = -1;
      int quiet = 0;
      while (!done_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const long now = progress_.load();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
        if (quiet > 150) {
          std::fprintf(stderr, "random forms test: no event for half a minute, a form hangs (%s)\n",
                       last_.c_str());
          std::abort();
        }
      }
    });
  }
  void stopWatchdog() {
    done_ = true;
    watchdog_.join();
  }

  ui::ScriptedPrompts prompts_;
  MessageBoxPrompts* boxes_ = nullptr;
  ScreenCheck* screen_ = nullptr;  // installed by the run on the X platform  // installed by the runs with real message boxes
  testing_support::PrintJobs jobs_;
  QRandomGenerator random_;
  int events_ = 0;
  int depth_ = 0;
  std::atomic<long> progress_{0};
  std::string last_;  // the form and control acted on last, for a hang's report
  std::atomic<bool> done_{false};
  std::thread watchdog_;
};


TEST_F(RandomFormsTest, EveryFormTakesRandomInputWithoutEndingTheProgram) {
  runOver("random forms", ui::registeredFormNames(), 0, Run::EveryForm);
}

// The same with real message boxes: each question and each message runs its own event loop, in
// which whatever is queued runs too, as in the program.
TEST_F(RandomFormsTest, EveryFormTakesRandomInputThroughRealMessageBoxes) {
  runOver("random forms, message boxes", ui::registeredFormNames(), 2, Run::EveryFormWithBoxes);
}

TEST_F(RandomFormsTest, NoteLinesTakeTypingTabsAndPicksWithoutEndingTheProgram) {
  const QStringList forms = noteLineForms();
  ASSERT_TRUE(forms.contains("stjyx2")) << qPrintable(forms.join(' '));
  runOver("note lines", forms, 1, Run::NoteLines);
}

// On the X platform: a window kept for its next use (a picker), hidden and at once shown again (a
// pick confirmed, and Enter opening the picker again), is painted every time.
TEST_F(RandomFormsTest, AWindowHiddenAndShownAgainAtOnceIsPaintedOnTheXScreen) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "runs on the X platform";
  struct SmallForm : ui::Form {
    SmallForm() {
      build({ui::ControlRow(ui::Kind::Label, "Label1", "选择名称", 240, 240, 2400, 375),
             ui::ControlRow(ui::Kind::TextBox, "Text1", "A01", 240, 840, 2400, 375)});
      setClientSize(4800, 2400);
    }
  };
  ScreenCheck check(notPainted);
  SmallForm caller, picker;
  picker.setWindowTitle("选择名称");
  caller.show();
  // Each time the picker stands on screen it is hidden, and opened again as soon as it returns.
  std::function<void()> pickOnceShown = [&] {
    if (check.waiting()) QTimer::singleShot(5, &picker, pickOnceShown);
    else picker.hide();
  };
  for (int round = 0; round < 100; ++round) {
    QTimer::singleShot(5, &picker, pickOnceShown);
    picker.showModal();
  }
}

// On the X platform: the runs with real message boxes and on the note lines, every window the
// program shows checked on the X screen (its own CTest entry starts it under a virtual X server
// with a window manager).
TEST_F(RandomFormsTest, EveryWindowShownIsPaintedOnTheXScreen) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "runs on the X platform";
  ScreenCheck check(notPainted);
  screen_ = &check;
  runOver("on the X screen, message boxes", ui::registeredFormNames(), 2, Run::EveryFormWithBoxes);
  runOver("on the X screen, note lines", noteLineForms(), 1, Run::NoteLines);
  screen_ = nullptr;
  std::printf("on the X screen: %d windows painted, the slowest %lld ms after its show\n",
              check.windows, static_cast<long long>(check.slowest));
  EXPECT_GT(check.windows, 0);
}

}  // namespace

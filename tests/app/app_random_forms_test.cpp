// Every registered form driven with random keys, texts, clicks, answers to questions and picker
// returns, from fixed seeds and for a bounded number of events: nothing may end the program, let
// an exception through, name a control the form lacks or hang. Forms added later are covered
// through the form registry.
//
// LEDGER_RANDOM_EVENTS (events per form and seed, default 150) and LEDGER_RANDOM_SEEDS (seeds
// per form, default 2) make a longer hunt, e.g. in the sanitizer build.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "data/files.h"
#include "app/startup.h"
#include "data/tables.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/ui/form.h"
#include "platform/ui/form_names.h"
#include "platform/ui/prompts.h"
#include "support/print_jobs.h"
#include "support/test_support.h"

namespace {

int fromEnvironment(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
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

class RandomFormsTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    app::prepareDataFiles();
    seedTables();
  }
  void TearDown() override {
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

  // One random action on one random control of the form in front.
  void act() {
    ++events_;
    prompts_.answers.push_back(QList<ui::Answer>{ui::Answer::Yes, ui::Answer::No, ui::Answer::Ok,
                                                 ui::Answer::Cancel}[int(random_.bounded(4))]);
    prompts_.fileNames.push_back(random_.bounded(3) == 0 ? QString()
                                                         : file(QString("pick%1.xlsx").arg(random_.bounded(3))));
    ui::Form* form = target();
    if (!form) return;
    // Nested windows (a picker over a picker) are sent back after a while.
    if (depth_ > 2 || random_.bounded(60) == 0) {
      pressKey(form, Qt::Key_Escape);
      if (depth_ > 3) form->hide();
      return;
    }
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

  // Drives `form` from `seed` for `events` events; the timer also drives the modal windows an
  // action opens (their own event loops run it), which is how pickers are chosen from and left.
  void drive(const QString& form, quint32 seed, int events) {
    random_.seed(seed);
    events_ = 0;
    const int end = events;
    ASSERT_TRUE(ui::FormRegistry::open(form, false)) << form.toStdString();
    // Each tick schedules the next one before it acts, so that the ticks go on inside the event
    // loop of a window the action opens (a repeating timer would wait for its slot to return).
    bool finished = false;
    std::function<void()> tick = [&] {
      if (finished) return;
      if (events_ >= end) {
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
      act();
      progress_.fetch_add(1);
    };
    QTimer::singleShot(0, tick);
    while (!finished) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    closeAll();
  }

  ui::ScriptedPrompts prompts_;
  testing_support::PrintJobs jobs_;
  QRandomGenerator random_;
  int events_ = 0;
  int depth_ = 0;
  std::atomic<long> progress_{0};
  std::string last_;  // the form and control acted on last, for a hang's report
};

TEST_F(RandomFormsTest, EveryFormTakesRandomInputWithoutEndingTheProgram) {
  const int events = fromEnvironment("LEDGER_RANDOM_EVENTS", 150);
  const int seeds = fromEnvironment("LEDGER_RANDOM_SEEDS", 2);
  const QStringList forms = ui::registeredFormNames();
  ASSERT_FALSE(forms.isEmpty());

  // A hang (no event for half a minute) ends the run with a failure instead of blocking it.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    long last = -1;
    int quiet = 0;
    while (!done) {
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

  QElapsedTimer clock;
  clock.start();
  long total = 0;
  for (const QString& form : forms) {
    for (int s = 1; s <= seeds; ++s) {
      const quint32 seed = quint32(s * 7919);
      SCOPED_TRACE(QString("%1 seed %2").arg(form).arg(seed).toStdString());
      drive(form, seed, events);
      total += events_;
    }
  }
  done = true;
  watchdog.join();
  std::printf("random forms: %d forms, %d seeds each (seed n × 7919), %ld events, %.1f s\n",
              int(forms.size()), seeds, total, clock.elapsed() / 1000.0);
}

}  // namespace

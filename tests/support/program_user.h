#pragma once
// The built program driven from outside, as a user drives it: build/bin/ledger (and ledger-window,
// the program it runs) copied into a fresh application folder and started there (its application
// folder is its executable's folder),
// on the virtual X server with a window manager that scripts/under-x.sh provides, driven only by
// real input events (XTest mouse clicks and typed keys), never by a call into it; the files it
// writes are read afterwards.
//
// Where a control stands on the screen: its form's control table laid out by the program's own
// control builder here, in this process, on a copy of the form that is never shown nor loaded
// (a tab page placed where its tab control puts it when shown), plus the place of the form's
// window on the screen as the X server gives it (the window manager's client list, each window
// found by its title, XTranslateCoordinates). The main window's launchers, sidebar captions and
// highlight bar come from its tables (app/mainwindow.h), below its menu bar (the window's height
// beyond its client area). A grid's row: under its header, 255 twips a row.
//
// The user waits for what the screen shows before acting on, never for a fixed time: a window
// counts once the window manager has made it active and it stands still; a box is typed into
// once it shows the focus frame; a captioned button is clicked once its caption is drawn dark
// (enabled); a click that must change something is repeated until the screen shows that very
// change (a row of a list drawn chosen, a group's launchers drawn), as the first click into a
// window just come can miss it; what a window shows before it has painted is never taken for a
// change. A launcher's window is waited for, never clicked for again. Message boxes are answered
// with Enter (their default button), each by its title; a question that takes no Enter with
// Alt+Y while it stays up. Every wait ends on what the screen shows, bounded only by a freeze's
// seconds.
//
// A step fails with the form, the step and what came instead (the windows on the screen, a
// screenshot kept in the test's folder); so do a program that ends by a signal, a window that
// does not come within its deadline and a stored row that differs. With LEDGER_ROAD_SHOTS naming
// a folder, a screenshot of each step goes there, to look at.
//
// The tests run on the X platform; elsewhere they skip. Link X11, Xtst and SQLite, and define
// LEDGER_PROGRAM as the built program's path.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>

#include <sqlite3.h>

#include "app/mainwindow.h"
#include "platform/ui/controls.h"

// Last: Xlib's macros.
#include "support/x_user.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testing_support {

// A step that did not go as a user expects.
struct RoadFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --- where the controls stand -----------------------------------------------------------------

// The controls of one form, placed as the program places them, relative to the form's client
// area. The form is built here and never shown or loaded.
class Places {
 public:
  explicit Places(QWidget* form) : form_(form) { placeTabPages(); }
  static Places ofTable(const std::vector<ui::Control>& table) {
    auto* w = new QWidget;
    ui::buildControls(w, table);
    return Places(w);
  }
  QString title() const { return form_->windowTitle(); }
  QRect rect(const QString& name) const {
    QWidget* w = form_->findChild<QWidget*>(name);
    if (!w) throw RoadFailure("the control table has no control " + name.toStdString());
    return QRect(w->mapTo(form_.get(), QPoint(0, 0)), w->size());
  }
  QPoint centre(const QString& name) const { return rect(name).center(); }
  // A push button with a written caption (not the "··" of a line's picker button).
  bool isCaptionedButton(const QString& name) const {
    auto* b = form_->findChild<QPushButton*>(name);
    if (!b) return false;
    for (QChar c : b->text())
      if (c.isLetter()) return true;
    return false;
  }
  // The middle of row `row` (from 0) of a grid, in its first column.
  QPoint gridRow(const QString& name, int row, const QStringList& captions = {}) const {
    auto* grid = form_->findChild<QTableView*>(name);
    if (!grid) throw RoadFailure("the control table has no grid " + name.toStdString());
    QStandardItemModel model(10, std::max<int>(1, int(captions.size())));
    for (int i = 0; i < captions.size(); ++i) model.setHorizontalHeaderItem(i, new QStandardItem(captions[i]));
    grid->setModel(&model);
    const int header = grid->horizontalHeader()->sizeHint().height();
    const int numbers = grid->verticalHeader()->sizeHint().width();
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    grid->setModel(nullptr);
    const QRect r = rect(name);
    return QPoint(r.left() + grid->frameWidth() + numbers + 30,
                  r.top() + grid->frameWidth() + header + row * rowHeight + rowHeight / 2);
  }

 private:
  // A tab page stands where its tab control puts it once shown: at the tab contents' corner.
  struct TabPeek : QTabWidget {
    static QRect contents(QTabWidget* t) {
      QStyleOptionTabWidgetFrame option;
      (t->*&TabPeek::initStyleOption)(&option);
      return t->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, t);
    }
  };
  void placeTabPages() {
    for (QTabWidget* tabs : form_->findChildren<QTabWidget*>()) {
      auto* stack = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
      if (!stack) continue;
      stack->setGeometry(TabPeek::contents(tabs));
      for (int i = 0; i < stack->count(); ++i) stack->widget(i)->setGeometry(stack->rect());
    }
  }
  std::shared_ptr<QWidget> form_;
};

// --- the files the program wrote ------------------------------------------------------------

// Rows of a query on a database file, every value as text, read while the program may be
// writing (read-only, waiting for its locks).
inline std::vector<QStringList> rowsOf(const QString& file, const QString& sql,
                                const QStringList& params = {}) {
  std::vector<QStringList> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw RoadFailure("cannot open " + file.toStdString());
  }
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
    const std::string why = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw RoadFailure("cannot read " + file.toStdString() + ": " + why);
  }
  for (int i = 0; i < params.size(); ++i) {
    const QByteArray p = params[i].toUtf8();
    sqlite3_bind_text(st, i + 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList row;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
      row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    rows.push_back(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// The program's process of its own (the child of the process started, which the file the user
// starts runs it in): found among the processes by its parent; 0 where there is none.
inline pid_t programOf(pid_t started) {
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toInt() == started) return entry.toInt();
  }
  return 0;
}

// --- the program and its user -----------------------------------------------------------------

class ProgramUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "runs on the X platform: scripts/under-x.sh build/tests/<program>";
    if (!x_.usable()) GTEST_SKIP() << "no X display with the XTest extension";
    ASSERT_TRUE(tmp_.isValid());
    app_ = tmp_.path() + "/shop";
    ASSERT_TRUE(QDir().mkpath(app_));
    ASSERT_TRUE(QDir().mkpath(tmp_.path() + "/home"));
    ASSERT_TRUE(QDir().mkpath(tmp_.path() + "/out"));
    x_.alive = [this] { return running(); };
  }
  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(10000);
    }
    if (HasFailure()) {
      tmp_.setAutoRemove(false);
      std::cerr << "the application folder and screenshots are kept in " << tmp_.path().toStdString()
                << "\n";
    }
  }

  // --- the program ---
  // Starts the program (copied into the application folder at its first start); its main
  // window, once it has come. With `askedAtOnce`, a question of the start takes the focus as the
  // main window comes: the main window counts once it is on the screen, active or not. `file` is
  // the file started: the one the user starts, or the program's own run directly ("ledger-window").
  void start(bool askedAtOnce = false, const QString& file = QStringLiteral("ledger")) {
    // The file the user starts and the program it runs beside it.
    const QString exe = app_ + "/ledger";
    for (const QString& suffix : {QString(), QStringLiteral("-window")}) {
      if (!QFile::exists(exe + suffix) && !QFile::copy(QStringLiteral(LEDGER_PROGRAM) + suffix, exe + suffix))
        throw RoadFailure("cannot copy the program " LEDGER_PROGRAM + suffix.toStdString());
      // The copy stands alone: it needs no library of the build folder.
      QProcess ldd;
      ldd.start(QStringLiteral("ldd"), {exe + suffix});
      ldd.waitForFinished(30000);
      const QString built = QFileInfo(QStringLiteral(LEDGER_PROGRAM)).absoluteDir().absoluteFilePath("..");
      const QString needs = QString::fromLocal8Bit(ldd.readAllStandardOutput());
      if (needs.contains(QDir::cleanPath(built)))
        throw RoadFailure("the program needs libraries of its build folder:\n" + needs.toStdString());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"LPDEST", "PRINTER", "LEDGER_PRINT_TO_PDF", "LEDGER_PDF_OUT"}) env.remove(v);
    env.insert("CUPS_SERVER", tmp_.path() + "/no-print-service.sock");
    env.insert("HOME", tmp_.path() + "/home");
    env.insert("XDG_CACHE_HOME", tmp_.path() + "/home/.cache");
    env.insert("XDG_CONFIG_HOME", tmp_.path() + "/home/.config");
    env.insert("QT_QPA_PLATFORM", "xcb");
    program_.setProcessEnvironment(env);
    program_.setWorkingDirectory(tmp_.path() + "/home");
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    const auto before = x_.ids();
    program_.start(app_ + "/" + file, {});
    if (!program_.waitForStarted(10000)) throw RoadFailure("the program did not start");
    form_ = "主窗口";
    shownGroup_.clear();
    step("start: the main window");
    std::optional<XWin> w;
    if (askedAtOnce) {
      // The main window is the one of its title as wide as its client area (a message box of the
      // same title is narrower).
      x_.poll(
          [&] {
            for (const XWin& c : x_.windows()) {
              if (!before.count(c.id) && c.title == QString::fromUtf8(app::kCaption) && c.client.height() > ui::px(8220)) {
                w = c;
                return true;
              }
            }
            return false;
          },
          20);
    } else {
      w = x_.waitNew(QString::fromUtf8(app::kCaption), before, 20);
    }
    if (!w) fail("the main window did not come within 20 s");
    placeMainWindow(*w);
  }
  // Where the main window stands (again: it moves when the window manager ends, say).
  void placeMainWindow(const XWin& w) {
    main_ = w;
    // The client area lies below the menu bar, which takes what the window has beyond it.
    central_ = QPoint(main_.client.left(), main_.client.bottom() + 1 - ui::px(8220));
  }
  // Ends the program as a power cut would (SIGKILL).
  void kill() {
    program_.kill();
    program_.waitForFinished(10000);
  }
  // Whether the program still runs (its end is noticed when asked, as this process runs no event
  // loop meanwhile).
  bool running() {
    if (program_.state() != QProcess::NotRunning) program_.waitForFinished(0);
    return program_.state() != QProcess::NotRunning;
  }
  void checkRunning() {
    if (running()) return;
    if (program_.exitStatus() == QProcess::CrashExit)
      fail("the program ended by a signal (exit status crash, code " +
           std::to_string(program_.exitCode()) + ")");
    fail("the program ended (exit code " + std::to_string(program_.exitCode()) + ")");
  }

  // --- failures ---
  void step(const std::string& s) { step_ = s; }
  [[noreturn]] void fail(std::string what) {
    if (!running())
      what += program_.exitStatus() == QProcess::CrashExit
                  ? " (the program had ended by a signal)"
                  : " (the program had ended, exit code " + std::to_string(program_.exitCode()) + ")";
    const QString shot = QStringLiteral("%1/failure-%2.png").arg(tmp_.path()).arg(++shots_);
    x_.screenshot().save(shot);
    std::string problems;
    for (const std::string& p : x_.problems()) problems += "; X error " + p;
    throw RoadFailure(form_.toStdString() + ", " + step_ + ": " + what + "; windows on the screen: " +
                      x_.titles().join(", ").toStdString() + "; screenshot " + shot.toStdString() +
                      problems);
  }

  // With LEDGER_ROAD_SHOTS naming a folder, the screen after each step, to look at.
  void shot(const QString& what) {
    const QString folder = qEnvironmentVariable("LEDGER_ROAD_SHOTS");
    if (!folder.isEmpty())
      x_.screenshot().save(QStringLiteral("%1/%2-%3.png").arg(folder).arg(++shots_, 3, 10, QChar('0')).arg(what));
  }

  // --- the main window ---
  // Shows a sidebar group: the pointer over its caption brings the highlight bar, a click on the
  // bar shows the group's launchers.
  void showGroup(const QString& group) {
    shownGroup_.clear();  // known again once the screen shows it (open)
    const auto& items = app::sidebarItems();
    for (size_t i = 0; i < items.size(); ++i) {
      if (QString::fromUtf8(items[i].caption) != group) continue;
      const QPoint caption(ui::px(600) + ui::px(735) / 2, ui::px(items[i].itemTop) + ui::px(180) / 2);
      x_.moveTo(central_ + caption + QPoint(-20, 0));
      x_.moveTo(central_ + caption);
      x_.click(central_ + QPoint(ui::px(280) + ui::px(120) + ui::px(1000) / 2,
                                 ui::px(items[i].barTop) + ui::px(250) / 2));
      return;
    }
    throw RoadFailure("no sidebar caption " + group.toStdString());
  }
  // Opens a form through its launcher; its window, once it has come.
  XWin open(const QString& group, const QString& launcher, const QString& title) {
    checkRunning();
    form_ = title;
    step("opening it from " + group.toStdString() + " / " + launcher.toStdString());
    for (const app::Launcher& l : app::launchers()) {
      if (QString::fromUtf8(l.button) != launcher) continue;
      const auto before = x_.ids();
      const QRect button =
          QRect(ui::px(l.left), ui::px(l.top), ui::px(l.width), ui::px(615)).translated(central_);
      // The group's launchers on the screen before the click: where another group (or none) stood
      // there, until the screen changes there and the launcher's caption is drawn in its place; a
      // click the window took before it was ready for it is lost, and the user clicks again. A
      // change that draws no caption there is not the group: the place of a window closed just
      // before, painted over by the main window in its own time, changes too. A group the screen
      // shows already is not shown again.
      const QRect caption = button.adjusted(3, 3, -3, -3);
      if (shownGroup_ == group && !x_.hasDarkPixel(caption)) shownGroup_.clear();
      for (int attempt = 0; attempt < 3 && shownGroup_ != group; ++attempt) {
        const std::vector<char> hidden = x_.pixels(button);
        showGroup(group);
        // (A launcher of another group drawn alike in its place changes nothing: its caption
        // drawn there is enough.)
        if (x_.poll([&] { return x_.pixels(button) != hidden && x_.hasDarkPixel(caption); }, 10) ||
            x_.hasDarkPixel(caption))
          shownGroup_ = group;
        checkRunning();
      }
      if (shownGroup_ != group) fail("the group " + group.toStdString() + " did not show after three clicks");
      shot("group");
      x_.click(button.center());
      shot("launcher");
      if (const auto w = x_.waitNew(title, before, 30)) return *w;
      checkRunning();
      fail("the window " + title.toStdString() + " did not come within 30 s of a click on its launcher");
    }
    throw RoadFailure("no launcher " + launcher.toStdString());
  }

  // --- forms ---
  // Clicks a control; a captioned button once it shows enabled (its caption drawn dark, not greyed), as a
  // button the form enables on its own (after a file dialog, say) may still be disabled a moment.
  void clickOn(const XWin& w, const Places& p, const QString& name) {
    checkRunning();
    const QRect r = p.rect(name).translated(w.client.topLeft());
    if (p.isCaptionedButton(name) && !x_.poll([&] { return x_.hasDarkPixel(r.adjusted(3, 3, -3, -3)); }, 10))
      fail("the button " + name.toStdString() + " stayed disabled");
    x_.click(r.center());
  }
  // Clicks at `at`, up to three times, until `shown` holds within `seconds` of a click: the first
  // click into a window just come may reach it before the window takes clicks, and a user clicks
  // again. Whether it held.
  bool clickUntil(QPoint at, const std::function<bool()>& shown, double seconds) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      checkRunning();
      x_.click(at);
      if (x_.poll(shown, seconds)) return true;
    }
    return false;
  }
  // Clicks row `row` (from 0) of the grid `grid` until the screen shows that row chosen (drawn
  // in the highlight colour), or fails. The boxes that show the chosen row's record change with
  // it, in the same paint; a look at them alone cannot tell a window that had not painted yet
  // from one that took the click.
  void chooseRow(const XWin& w, const Places& p, const QString& grid, int row, const QStringList& captions) {
    const QPoint at = w.client.topLeft() + p.gridRow(grid, row, captions);
    const QRect middle(at - QPoint(20, 2), QSize(40, 5));
    if (!clickUntil(at, [&] { return x_.isHighlighted(middle); }, 10))
      fail("the row " + std::to_string(row + 1) + " of " + grid.toStdString() +
           " did not show chosen after three clicks");
  }
  // Clicks an option on its round mark, at its left end, until the mark shows it chosen (its
  // middle filled).
  void chooseOption(const XWin& w, const Places& p, const QString& name) {
    const QRect r = p.rect(name);
    const QPoint mark = w.client.topLeft() + QPoint(r.left() + 7, r.center().y());
    if (!clickUntil(mark, [&] { return x_.isDark(mark); }, 3))
      fail("the option " + name.toStdString() + " did not show chosen after three clicks");
  }
  // Clicks a box and types into it once the click has taken the focus there: the box shows it
  // by its frame in the highlight colour, as a user sees it before typing on.
  void typeInto(const XWin& w, const Places& p, const QString& name, const QString& text) {
    const QRect box = p.rect(name).translated(w.client.topLeft());
    clickOn(w, p, name);
    if (!x_.poll([&] { return x_.hasFocusFrame(box); }, 10))
      fail("the box " + name.toStdString() + " did not take the focus on a click");
    x_.key(XK_End);
    x_.type(text);
  }
  // Answers each message box that comes (Enter: its default button) until `done` holds and no
  // box is left open; a box of a title not in `expected` fails. A box whose title is in
  // `leftOpen` is seen and left up, unanswered, as a user who walked away leaves it. The titles
  // seen, in order (answered_ holds them meanwhile, for `done` to ask).
  QStringList answerUntil(const std::function<bool()>& done, const QStringList& expected,
                          const std::set<unsigned long>& known, double seconds = 20,
                          const QStringList& leftOpen = {}) {
    QStringList& answered = answered_;
    answered.clear();
    std::set<unsigned long> seen = known;
    const bool ok = x_.poll(
        [&] {
          checkRunning();
          for (const XWin& w : x_.windows()) {
            if (seen.count(w.id)) continue;
            const auto box = x_.waitNew(w.title, seen, 10);
            if (!box) return false;
            if (!expected.contains(box->title))
              fail("a message box \"" + box->title.toStdString() + "\" came, not one of \"" +
                   expected.join("\", \"").toStdString() + "\"");
            answered << box->title;
            if (leftOpen.contains(box->title)) {
              seen.insert(box->id);
              return done();
            }
            x_.enter();
            // A question takes no key in its first second on the screen, and one whose answer
            // books, drops or clears for good takes no Enter at all: it is answered with its 是
            // (Alt+Y) once its first second is over, as a clerk does, again while it stays up. Pressed only while the
            // box is still the active window; should it have taken the Enter meanwhile, Alt+Y
            // does nothing in any other window of the program.
            if (!x_.waitGone(box->id, 5)) {
              const bool gone = x_.poll(
                  [&] {
                    if (!x_.byId(box->id)) return true;
                    if (x_.activeWindow() == box->id) x_.key(XK_y, false, false, true);
                    return x_.waitGone(box->id, 2);
                  },
                  30);
              if (!gone)
                fail("the message box \"" + box->title.toStdString() + "\" went neither on Enter nor on Alt+Y");
            }
            return false;
          }
          return done();
        },
        seconds);
    if (!ok) fail("what was waited for did not happen within " + std::to_string(int(seconds)) +
                  " s (message boxes answered: " + answered.join(", ").toStdString() + ")");
    return answered;
  }
  bool said(const QString& title) const { return answered_.contains(title); }
  // Clicks a control, then answers the message boxes that come as answerUntil does.
  QStringList clickAndAnswer(const XWin& w, const Places& p, const QString& name, const std::function<bool()>& done,
                             const QStringList& expected, double seconds, const QStringList& leftOpen = {}) {
    const auto known = x_.ids();
    clickOn(w, p, name);
    return answerUntil(done, expected, known, seconds, leftOpen);
  }
  // Clicks the close button at the right end of a window's title bar (as high as the bar).
  void clickCloseBox(const XWin& w) {
    const int bar = w.client.top() - w.frame.top();
    const QPoint closeBox(w.frame.right() - bar / 2 - 2, w.frame.top() + bar / 2);
    x_.moveTo(closeBox);
    shot("close-box");
    x_.click(closeBox);
  }
  // Ends the program as its user does: the main window's close box, then 是 (Alt+Y) to the exit
  // question once it has the focus. Returns as 是 is pressed.
  void exitByCloseBox() {
    form_ = "主窗口";
    step("the main window's close box, then 是");
    const auto known = x_.ids();
    clickCloseBox(main_);
    const auto question = x_.waitNew(QString::fromUtf8(app::kCaption), known, 20);
    if (!question) fail("no exit question came within 20 s of the close box");
    if (!x_.waitActive(question->id, 10)) fail("the exit question did not take the focus");
    x_.key(XK_y, false, false, true);
  }
  void closeForm(const XWin& w, const Places& p, const QString& exitButton) {
    step("leaving it by " + exitButton.toStdString());
    clickAndAnswer(w, p, exitButton, [&] { return !x_.byId(w.id); }, {}, 10);
  }
  // A file dialog opened by `button`: the path typed into its file name box, then Enter.
  void chooseFile(const XWin& w, const Places& p, const QString& button, const QString& path) {
    step("choosing the file " + path.toStdString() + " through " + button.toStdString());
    const auto before = x_.ids();
    clickOn(w, p, button);
    const auto dialog = x_.waitNew(QString(), before, 20);
    if (!dialog) fail("no file dialog came within 20 s");
    x_.key(XK_a, false, true);  // the file name box has the focus: its text replaced
    x_.type(path);
    // Enter may first take the completion the box offers for an existing file.
    for (int i = 0; i < 3 && x_.byId(dialog->id); ++i) {
      x_.enter();
      x_.waitGone(dialog->id, 3);
    }
    if (x_.byId(dialog->id)) fail("the file dialog \"" + dialog->title.toStdString() + "\" stayed open after Enter");
    if (!x_.waitActive(w.id, 10)) fail("the form was not active again after the file dialog");
  }

  // A backup or a restore (its form `p`, opened by `launcher` of 数据操作) of the file `backup`,
  // chosen through `chooser`, started by Command3, its outcome answered, the form left.
  void copyThrough(const Places& p, const QString& launcher, const QString& chooser, const QString& backup) {
    const XWin w = open("数据操作", launcher, p.title());
    chooseFile(w, p, chooser, backup);
    step("started by Command3");
    const QString told = QString::fromUtf8(app::kCaption);
    clickAndAnswer(w, p, "Command3", [&] { return said(told); }, {told}, 20);
    closeForm(w, p, "Command4");
  }

  QString mainDb() const { return app_ + "/mqzosjk.mdb"; }
  int count(const QString& sql, const QStringList& params = {}) {
    return rowsOf(mainDb(), sql, params).front().front().toInt();
  }

  XUser x_;
  QTemporaryDir tmp_;
  QString app_;
  QProcess program_;
  XWin main_;
  QPoint central_;
  QString form_;
  std::string step_;
  QStringList answered_;  // the message boxes answered by the running answerUntil, in order
  QString shownGroup_;    // the sidebar group whose launchers the screen shows, where known
  int shots_ = 0;
};

}  // namespace testing_support

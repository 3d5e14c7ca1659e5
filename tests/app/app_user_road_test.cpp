// The built program as a user drives it: build/bin/ledger copied into a fresh application folder
// and started there (its application folder is its executable's folder), on the virtual X server
// with a window manager that scripts/under-x.sh provides, driven only by real input events
// (XTest mouse clicks and typed keys), never by a call into it; afterwards the files it wrote
// (its database files, the PDFs it printed into prints/, a workbook, a backup) are read and
// checked.
//
// Where a control stands on the screen: its form's control table laid out by the program's own
// control builder here, in this process, on a copy of the form that is never shown nor loaded
// (a tab page placed where its tab control puts it when shown), plus the place of the form's
// window on the screen as the X server gives it (the window manager's client list, each window
// found by its title, XTranslateCoordinates). The main window's launchers, sidebar captions and
// highlight bar come from its tables (app/mainwindow.h), below its menu bar (the window's height
// beyond its client area). A grid's row: under its header, 255 twips a row.
//
// The print: no printer is seen (LPDEST and PRINTER unset, CUPS asked at a socket that does not
// exist), so the program writes each print as prints/*.pdf in its application folder and says
// so in a message box.
//
// The road: customers (客户添加) and products (品名规格添加) added; a stock-in note (入库单打印)
// and a stocktaking gain (仓库盘盈) of three lines each through the catalogue picker; the
// delivery notes 送货单二 and 送货单一 and a stocktaking loss (仓库盘亏) of three lines each
// through the stock item picker; at the first line of each note its picker given Escape (which
// leaves it open: it has no cancel button), then closed by its title bar's close button and
// opened again; every line's picker confirmed with 确认选择 and opened again for the next
// line; the customer of each note clicked in its list; each note printed,
// its rows and the stock checked in mqzosjk.mdb and its PDF read back; a reprint (出库单重打)
// by the number of the first delivery note; the stock-out query (出库查询) of the customer and
// its export; a backup (数据备份), a customer added after it, a restore (数据恢复) that takes it
// away again; the program left by 退出系统 and its question.
//
// The user waits for what the screen shows before acting on, never for a fixed time: a window
// counts once the window manager has made it active and it stands still; a box is typed into
// once it shows the focus frame; a captioned button is clicked once its caption is drawn dark
// (enabled); a click that must change something (a row chosen in a list) is repeated until the
// screen shows the change, as the first click into a window just come can miss it. Message boxes
// are answered with Enter (their default button), each by its title.
//
// A step fails with the form, the step and what came instead (the windows on the screen, a
// screenshot kept in the test's folder); so do a program that ends by a signal, a window that
// does not come within its deadline and a stored row that differs. With LEDGER_ROAD_SHOTS naming
// a folder, a screenshot of each step goes there, to look at.
//
// Runs on the X platform (CTest entry app_user_road_on_x_screen); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <map>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <stdexcept>

#include <sqlite3.h>

#include "app/mainwindow.h"
#include "app/sjbf.h"
#include "app/sjhf.h"
#include "customers/add_customer_form.h"
#include "notes/delivery/ckddy.h"
#include "notes/delivery/ckpk.h"
#include "notes/delivery/stjyx2.h"
#include "notes/reprint/stock_reprints.h"
#include "notes/stockin/ckpy.h"
#include "notes/stockin/rkddy2.h"
#include "pickers/ckdmcxz.h"
#include "pickers/pmggxz.h"
#include "platform/ui/controls.h"
#include "products/pmgg1.h"
#include "queries/ckcx.h"
#include "support/xlsx_sheet.h"

// Last: Xlib's macros.
#include "support/x_user.h"

// Texts in failure messages as text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using testing_support::XUser;
using testing_support::XWin;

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
std::vector<QStringList> rowsOf(const QString& file, const QString& sql,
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

QString pdfText(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// --- what the road puts in ------------------------------------------------------------------

struct Product {
  QString hh, pm, gg, unitOption, unit, price;
};
const Product kProducts[] = {
    {"P101", "Bolt", "M8", "Option1", "个", "2.5"},
    {"P102", "Nut", "M10", "Option2", "只", "4"},
    {"P103", "Gear", "G20", "Option4", "件", "12"},
};
const QString kCustomers[] = {"Alpha Trading", "Beta Store"};
const QString kChosenCustomer = kCustomers[1];  // clicked in each note's customer list
const QString kLateCustomer = "Gamma Late";    // added after the backup, gone with the restore

// One note's road: its form, the launcher that opens it, the picker its lines open and the
// quantities typed into lines 1 to 3 (the picker's rows 1 to 3, in the order the items came).
struct NoteRoad {
  const char* launcherGroup;
  const char* launcher;
  notes::NoteKind kind;
  pickers::PickerConfig picker;
  QString table;              // ckb or rkb
  int quantity;               // each line's
  int stockChange;            // +1 stock-in, -1 stock-out
};

// --- the road ---------------------------------------------------------------------------------

class UserRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "runs on the X platform: scripts/under-x.sh build/tests/app_user_road_test";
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
  void start() {
    const QString exe = app_ + "/ledger";
    if (!QFile::copy(QStringLiteral(LEDGER_PROGRAM), exe))
      throw RoadFailure("cannot copy the program " LEDGER_PROGRAM);
    // The copy stands alone: it needs no library of the build folder.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {exe});
    ldd.waitForFinished(30000);
    const QString built = QFileInfo(QStringLiteral(LEDGER_PROGRAM)).absoluteDir().absoluteFilePath("..");
    const QString needs = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    if (needs.contains(QDir::cleanPath(built)))
      throw RoadFailure("the program needs libraries of its build folder:\n" + needs.toStdString());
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
    program_.start(exe, {});
    if (!program_.waitForStarted(10000)) throw RoadFailure("the program did not start");
    form_ = "主窗口";
    step("start: the main window");
    const auto w = x_.waitNew(QString::fromUtf8(app::kCaption), {}, 20);
    if (!w) fail("the main window did not come within 20 s");
    main_ = *w;
    // The client area lies below the menu bar, which takes what the window has beyond it.
    central_ = QPoint(main_.client.left(), main_.client.bottom() + 1 - ui::px(8220));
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
    throw RoadFailure(form_.toStdString() + ", " + step_ + ": " + what + "; windows on the screen: " +
                      x_.titles().join(", ").toStdString() + "; screenshot " + shot.toStdString());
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
      // A click the window took before it was ready for it is lost: the user clicks again.
      for (int attempt = 0; attempt < 4; ++attempt) {
        const QRect button =
            QRect(ui::px(l.left), ui::px(l.top), ui::px(l.width), ui::px(615)).translated(central_);
        const std::vector<char> hidden = x_.pixels(button);
        showGroup(group);
        // The launchers on the screen before the click (they may be there already).
        x_.poll([&] { return x_.pixels(button) != hidden; }, 1.5);
        shot("group");
        x_.click(button.center());
        shot("launcher");
        if (const auto w = x_.waitNew(title, before, 5)) return *w;
        checkRunning();
      }
      fail("the window " + title.toStdString() + " did not come within 20 s");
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
  // Clicks at `at` until what `shows` covers on the screen changes (clickUntil). Whether it changed.
  bool clickUntilShown(QPoint at, const QRect& shows) {
    const std::vector<char> before = x_.pixels(shows);
    return clickUntil(at, [&] { return x_.pixels(shows) != before; }, 2);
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
  // box is left open; a box of a title not in `expected` fails. The titles answered, in order
  // (answered_ holds them meanwhile, for `done` to ask).
  QStringList answerUntil(const std::function<bool()>& done, const QStringList& expected,
                          const std::set<unsigned long>& known, double seconds = 20) {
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
            x_.enter();
            if (!x_.waitGone(box->id, 10)) fail("the message box \"" + box->title.toStdString() + "\" did not go on Enter");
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
                             const QStringList& expected, double seconds) {
    const auto known = x_.ids();
    clickOn(w, p, name);
    return answerUntil(done, expected, known, seconds);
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

  QString mainDb() const { return app_ + "/mqzosjk.mdb"; }
  int count(const QString& sql, const QStringList& params = {}) {
    return rowsOf(mainDb(), sql, params).front().front().toInt();
  }
  QStringList pdfs() const {
    return QDir(app_ + "/prints").entryList({"*.pdf"}, QDir::Files, QDir::Name);
  }
  // The PDF a print added to prints/, once it is there, with its text.
  QString newPdfText(const QStringList& before) {
    QString added;
    if (!x_.poll(
            [&] {
              for (const QString& f : pdfs())
                if (!before.contains(f)) added = f;
              return !added.isEmpty();
            },
            10))
      fail("no PDF came into prints/");
    return pdfText(app_ + "/prints/" + added);
  }

  void addCustomers(const QStringList& names);
  void addProducts();
  void pickerLine(const XWin& note, const Places& notePlaces, const NoteRoad& road, int line);
  QString noteRoad(const NoteRoad& road);
  void reprint(const QString& number);
  void queryAndExport(int rows);
  void copyThrough(const Places& p, const QString& launcher, const QString& chooser,
                   const QString& backup);
  void backupAndRestore();
  void leave();

  XUser x_;
  QTemporaryDir tmp_;
  QString app_;
  QProcess program_;
  XWin main_;
  QPoint central_;
  QString form_;
  std::string step_;
  QStringList answered_;  // the message boxes answered by the running answerUntil, in order
  int shots_ = 0;
};

void UserRoadTest::addCustomers(const QStringList& names) {
  const Places p(new customers::AddCustomerForm);
  const XWin w = open("客户设置", "Command2", p.title());
  for (const QString& name : names) {
    step("adding the customer " + name.toStdString());
    // The name and the details the form requires (area code, phone, address, province, city,
    // contact, the six digits of the postcode); the others it asks about.
    const std::pair<int, QString> boxes[] = {{0, name},      {1, "010"},     {2, "62345678"},
                                             {3, "1 Road"},  {4, "Beijing"}, {5, "Haidian"},
                                             {6, "Li Ming"}, {9, "1"},       {10, "0"},
                                             {11, "0"},      {12, "0"},      {13, "8"},
                                             {14, "0"}};
    for (const auto& [box, text] : boxes) typeInto(w, p, customers::AddCustomerForm::box(box), text);
    // Each empty detail is asked about once (Yes leaves it out) until the save goes through.
    for (int tries = 0; count("select count(*) from khb where gsmc = ?", {name}) == 0; ++tries) {
      if (tries > 25) fail("the customer was not saved after 25 presses of 保存");
      const auto known = x_.ids();
      clickOn(w, p, "Command1");
      bool saved = false;
      x_.poll(
          [&] {
            saved = count("select count(*) from khb where gsmc = ?", {name}) > 0;
            if (saved) return true;
            for (const XWin& b : x_.windows())
              if (!known.count(b.id)) return true;
            return false;
          },
          10);
      if (saved) break;
      answerUntil([] { return true; }, {"警告", "客户添加", "提示窗口", "信息提示", "提示"}, known, 10);
    }
  }
  closeForm(w, p, "Command5");
}

void UserRoadTest::addProducts() {
  const Places p(new products::Pmgg1);
  const XWin w = open("品名规格", "Command36", p.title());
  for (const Product& product : kProducts) {
    step("adding the product " + product.hh.toStdString());
    typeInto(w, p, products::Pmgg1::box(1), product.hh);
    typeInto(w, p, products::Pmgg1::box(2), product.pm);
    typeInto(w, p, products::Pmgg1::box(3), product.gg);
    chooseOption(w, p, product.unitOption);
    typeInto(w, p, products::Pmgg1::box(5), product.price);
    clickAndAnswer(w, p, "Command1",
                   [&] { return count("select count(*) from pmgg where hh = ?", {product.hh}) == 1; }, {}, 10);
  }
  closeForm(w, p, "Command2");
  const auto rows = rowsOf(mainDb(), "select hh, pm, gg, dw, dj from pmgg order by rowid");
  ASSERT_EQ(rows.size(), std::size(kProducts));
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i], QStringList({kProducts[i].hh, kProducts[i].pm, kProducts[i].gg,
                                    kProducts[i].unit, kProducts[i].price}))
        << "pmgg row " << i;
}

// One line through the picker: its button, the item of the picker's row `line` clicked, 确认选择,
// then the quantity typed. At the first line the picker is given Escape first (it stays) and
// closed by its close box, then opened again.
void UserRoadTest::pickerLine(const XWin& note, const Places& notePlaces, const NoteRoad& road,
                              int line) {
  const Places p = Places::ofTable(road.picker.controls);
  const notes::LineBoxes& boxes = road.kind.lines[size_t(line)];
  auto openPicker = [&](const std::string& why) {
    step("line " + std::to_string(line + 1) + ": opening the picker " + why);
    const auto before = x_.ids();
    clickOn(note, notePlaces, boxes.picker);
    const auto w = x_.waitNew(road.picker.caption, before, 20);
    if (!w) fail("the picker " + road.picker.caption.toStdString() + " did not come within 20 s");
    return *w;
  };
  auto gone = [&](const XWin& w, const std::string& how) {
    if (!x_.waitGone(w.id, 10)) fail("the picker did not close by " + how);
    if (!x_.waitActive(note.id, 10)) fail("the note form was not active again after the picker closed by " + how);
  };
  XWin w = openPicker("");
  if (line == 0) {
    // Escape leaves the picker open (it has no cancel button, as no form of the program has):
    // it stays the active window and goes on working.
    step("line 1: Escape on the picker");
    x_.escape();
    shot("escape");
    if (x_.waitGone(w.id, 1.5)) fail("Escape closed the picker, which has no cancel button");
    if (x_.activeWindow() != w.id) fail("the picker lost the focus on Escape");
    step("line 1: the picker closed by its title bar's close button");
    // The close button stands at the right end of the title bar, as high as the bar.
    const int bar = w.client.top() - w.frame.top();
    const QPoint closeBox(w.frame.right() - bar / 2 - 2, w.frame.top() + bar / 2);
    x_.moveTo(closeBox);
    shot("close-box");
    x_.click(closeBox);
    gone(w, "its close button");
    w = openPicker("again after its close button");
  }
  step("line " + std::to_string(line + 1) + ": the picker's row " + std::to_string(line + 1) +
       " clicked and 确认选择");
  // The user confirms once the boxes show the clicked row's record (its item number).
  // (When the row is the current one already, nothing changes.)
  clickUntilShown(w.client.topLeft() + p.gridRow(road.picker.handles.grid, line, road.picker.gridCaptions),
                  p.rect("Text1").translated(w.client.topLeft()));
  shot("picked");
  clickOn(w, p, road.picker.handles.confirmButton);
  gone(w, "确认选择");
  step("line " + std::to_string(line + 1) + ": the quantity typed");
  typeInto(note, notePlaces, boxes.qty, QString::number(road.quantity));
}

// A note of three lines: the customer clicked in the list, each line through the picker, the
// print answered; its rows and the stock checked. The note's number.
QString UserRoadTest::noteRoad(const NoteRoad& road) {
  const notes::NoteKind& k = road.kind;
  const Places p = Places::ofTable(k.controls);
  const XWin w = open(road.launcherGroup, road.launcher, k.caption);
  const int rowsBefore = count("select count(*) from " + road.table);
  std::map<QString, int> stockBefore;
  for (const auto& row : rowsOf(mainDb(), "select hh, sl from kcb")) stockBefore[row[0]] = row[1].toInt();

  step("the customer clicked in the list");
  if (!clickUntilShown(w.client.topLeft() + p.gridRow(k.boxes.customerGrid, 1, {"公司名称", "电话", "联系人"}),
                       p.rect(k.boxes.customer).translated(w.client.topLeft())))
    fail("the customer box did not change when the list's second customer was clicked");
  for (int line = 0; line < 3; ++line) pickerLine(w, p, road, line);
  if (k.paymentBox) {
    step("the payment chosen");
    chooseOption(w, p, "Option3");
  }
  step("printed by " + k.print.button.toStdString());
  const QStringList pdfsBefore = pdfs();
  QStringList expected{k.print.confirmTitle, "提示"};
  if (road.stockChange > 0) expected << "松石账房";
  // The print ends with the box that names the PDF.
  clickAndAnswer(
      w, p, k.print.button,
      [&] { return said("提示") && count("select count(*) from " + road.table) >= rowsBefore + 3; }, expected, 30);
  const QString text = newPdfText(pdfsBefore);

  step("the rows saved");
  const auto rows = rowsOf(mainDb(),
                           "select khmc, hh, pm, gg, dw, sl, dj, je, shdzt, shdhm from " + road.table +
                               " order by rowid limit -1 offset ?",
                           {QString::number(rowsBefore)});
  if (rows.size() != 3) fail(std::to_string(rows.size()) + " rows saved in " + road.table.toStdString() + ", not 3");
  for (int i = 0; i < 3; ++i) {
    const Product& product = kProducts[i];
    const QStringList& r = rows[size_t(i)];
    // The unit price as the picker showed it: the catalogue's as typed, the inventory's as
    // its average ("0.00").
    const QStringList want{kChosenCustomer, product.hh, product.pm, product.gg, product.unit,
                           QString::number(road.quantity)};
    EXPECT_EQ(r.mid(0, 6), want) << k.formName.toStdString() << " row of line " << i + 1;
    EXPECT_EQ(r[6], road.stockChange > 0 ? product.price : QString::number(product.price.toDouble(), 'f', 2))
        << k.formName.toStdString() << " unit price of line " << i + 1;
    EXPECT_DOUBLE_EQ(r[7].toDouble(), road.quantity * product.price.toDouble())
        << k.formName.toStdString() << " amount of line " << i + 1;
    EXPECT_EQ(r[8], k.state) << k.formName.toStdString() << " state of line " << i + 1;
    EXPECT_EQ(r[9], rows[0][9]) << k.formName.toStdString() << " one number for the note";
    EXPECT_TRUE(text.contains(product.hh)) << k.formName.toStdString() << " PDF lacks " << product.hh.toStdString()
                                           << ":\n" << text.toStdString();
    EXPECT_TRUE(text.contains(product.pm)) << k.formName.toStdString() << " PDF lacks " << product.pm.toStdString();
  }
  EXPECT_TRUE(text.contains(kChosenCustomer)) << k.formName.toStdString() << " PDF lacks the customer:\n"
                                              << text.toStdString();
  step("the stock");
  for (const auto& row : rowsOf(mainDb(), "select hh, sl from kcb")) {
    const int want = stockBefore[row[0]] + road.stockChange * road.quantity;
    EXPECT_EQ(row[1].toInt(), want) << k.formName.toStdString() << " stock of " << row[0].toStdString();
  }
  EXPECT_EQ(count("select count(*) from kcb"), 3)
      << k.formName.toStdString() << " inventory rows";
  closeForm(w, p, k.boxes.exit);
  return rows[0][9];
}

void UserRoadTest::reprint(const QString& number) {
  const notes::ReprintKind k = notes::Ckdcd::configuration();
  const Places p = Places::ofTable(k.controls);
  const XWin w = open("单据打印", "Command1", k.caption);
  step("the note number " + number.toStdString() + " typed and found");
  typeInto(w, p, k.handles.numberBox, number);
  // The note comes into the view: its first line's item number shows (a find that finds nothing
  // asks instead, which fails).
  const QRect firstItem = p.rect(k.lines.front().hh).translated(w.client.topLeft());
  const std::vector<char> empty = x_.pixels(firstItem);
  clickAndAnswer(w, p, k.handles.find, [&] { return x_.pixels(firstItem) != empty; }, {}, 10);
  step("reprinted");
  const QStringList before = pdfs();
  clickAndAnswer(w, p, k.handles.print, [&] { return said("提示"); }, {k.confirmTitle, "提示"}, 20);
  const QString text = newPdfText(before);
  for (const Product& product : kProducts)
    EXPECT_TRUE(text.contains(product.hh)) << "the reprint lacks " << product.hh.toStdString() << ":\n"
                                           << text.toStdString();
  EXPECT_TRUE(text.contains(kChosenCustomer)) << "the reprint lacks the customer";
  closeForm(w, p, k.handles.exit);
}

void UserRoadTest::queryAndExport(int rows) {
  const Places p(new queries::Ckcx);
  const XWin w = open("数据操作", "Command16", p.title());
  step("the customer clicked in the list");
  if (!clickUntilShown(w.client.topLeft() + p.gridRow("DataGrid2", 1, {"公司名称", "地址"}),
                       p.rect("Text7").translated(w.client.topLeft())))
    fail("the company box did not change when the list's second customer was clicked");
  step("查询 of the customer's notes of today");
  clickAndAnswer(w, p, "Command1", [&] { return said("提示"); }, {"提示"}, 20);
  const QString file = tmp_.path() + "/out/stockout.xlsx";
  chooseFile(w, p, "Command6", file);
  step("确认导出");
  clickAndAnswer(w, p, "Command7", [&] { return said("提示窗口"); }, {"提示窗口"}, 20);
  // A heading, then the customer's note lines as the query listed them: each with its note's
  // number, the customer, the item and the quantity.
  const auto sheet = testing_support::readXlsxSheet(file);
  const auto lines = rowsOf(mainDb(), "select shdhm, khmc, hh, sl from ckb where khmc = ? order by rowid",
                            {kChosenCustomer});
  EXPECT_EQ(int(lines.size()), rows);
  ASSERT_EQ(sheet.size(), lines.size() + 1) << "出库查询: the export's rows (a heading and one a line)";
  for (size_t i = 0; i < lines.size(); ++i)
    for (const QString& value : lines[i])
      EXPECT_TRUE(sheet[i + 1].contains(value))
          << "出库查询: the export's row " << i + 1 << " lacks " << value.toStdString() << ": "
          << sheet[i + 1].join(" | ").toStdString();
  closeForm(w, p, "Command4");
}

// Backup and restore: the file chosen through "<<", then the start button, whose end (done or
// failed) is told in a message box under the program's name.
void UserRoadTest::copyThrough(const Places& p, const QString& launcher, const QString& chooser,
                               const QString& backup) {
  const XWin w = open("数据操作", launcher, p.title());
  chooseFile(w, p, chooser, backup);
  step("started by Command3");
  const QString told = QString::fromUtf8(app::kCaption);
  clickAndAnswer(w, p, "Command3", [&] { return said(told); }, {told}, 20);
  closeForm(w, p, "Command4");
}

void UserRoadTest::backupAndRestore() {
  const QString backup = tmp_.path() + "/out/mqzosjk.mdb";
  auto copyThrough = [&](const Places& p, const QString& launcher, const QString& chooser) {
    this->copyThrough(p, launcher, chooser, backup);
  };
  copyThrough(Places(new app::Sjbf), "Command7", "Command2");
  step("the backup's rows");
  EXPECT_EQ(rowsOf(backup, "select gsmc from khb order by rowid"), rowsOf(mainDb(), "select gsmc from khb order by rowid"))
      << "数据备份: the backup's customers";
  EXPECT_EQ(rowsOf(backup, "select * from ckb order by rowid"), rowsOf(mainDb(), "select * from ckb order by rowid"))
      << "数据备份: the backup's stock-out rows";

  addCustomers({kLateCustomer});
  copyThrough(Places(new app::Sjhf), "Command15", "Command1");
  step("the restored rows");
  EXPECT_EQ(rowsOf(mainDb(), "select gsmc from khb order by rowid"),
            std::vector<QStringList>({{kCustomers[0]}, {kCustomers[1]}}))
      << "数据恢复: the customers after the restore";
  EXPECT_EQ(QDir(app_).entryList({"mqzosjk-*.mdb"}, QDir::Files).size(), 1)
      << "the replaced file kept as a dated copy";
}

void UserRoadTest::leave() {
  form_ = "主窗口";
  step("退出系统");
  const auto known = x_.ids();
  // The answer ends the program: nothing is left to check then. (A click the window missed is
  // made again; one more while the question is open goes nowhere.)
  bool asked = false;
  for (int attempt = 0; attempt < 4 && !asked; ++attempt) {
    showGroup("退出系统");
    asked = x_.poll(
        [&] {
          for (const XWin& w : x_.windows())
            if (!known.count(w.id) && w.title == QString::fromUtf8(app::kCaption)) {
              if (!x_.waitActive(w.id, 10)) fail("the exit question did not take the focus");
              x_.enter();
              return true;
            }
          return false;
        },
        5);
  }
  if (!asked) fail("no exit question came within 20 s");
  if (!program_.waitForFinished(20000)) fail("the program did not end within 20 s of the exit answered");
  EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program_.exitCode(), 0);
}

TEST_F(UserRoadTest, AShopsDayThroughEveryNoteFormWithClicksAndKeys) {
  QElapsedTimer clock;
  clock.start();
  try {
    start();
    addCustomers({kCustomers[0], kCustomers[1]});
    addProducts();
    const pickers::PickerConfig catalogue = pickers::Pmggxz::configuration();
    const pickers::PickerConfig stock = pickers::StockItemPicker::configuration();
    noteRoad({"单据打印", "Command17", notes::Rkddy2::configuration(), catalogue, "rkb", 100, 1});
    noteRoad({"数据操作", "Command24", notes::Ckpy::configuration(), catalogue, "rkb", 5, 1});
    const QString delivery =
        noteRoad({"单据打印", "Command4", notes::Stjyx2::configuration(), stock, "ckb", 2, -1});
    noteRoad({"单据打印", "Command5", notes::Ckddy::configuration(), stock, "ckb", 3, -1});
    noteRoad({"数据操作", "Command25", notes::Ckpk::configuration(), stock, "ckb", 4, -1});
    reprint(delivery);
    queryAndExport(9);
    backupAndRestore();
    leave();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
  std::cerr << "the road took " << clock.elapsed() / 1000.0 << " s\n";
}

// A backup and a restore whose journal cannot be written (a folder in its place, as a full disk
// fails it): each is told as failed, and neither leaves a file behind, beside the backup or in
// the application folder.
TEST_F(UserRoadTest, ABackupAndARestoreWhoseJournalCannotBeWrittenLeaveNothingBehind) {
  auto names = [](const std::map<QString, QByteArray>& all) {
    QStringList list;
    for (const auto& [name, bytes] : all) list << name;
    return list;
  };
  auto files = [](const QString& folder) {
    std::map<QString, QByteArray> all;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
      QFile f(folder + "/" + name);
      all[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    return all;
  };
  try {
    start();
    addCustomers({kCustomers[0]});
    const QString out = tmp_.path() + "/out", backup = out + "/mqzosjk.mdb";
    copyThrough(Places(new app::Sjbf), "Command7", "Command2", backup);
    addCustomers({kLateCustomer});
    struct Row {
      const char* journal;
      std::function<void()> run;
    };
    const Row rows[] = {
        // To a new name (the save dialog asks nothing): no file of it may stay.
        {"sjbf.pending", [&] { copyThrough(Places(new app::Sjbf), "Command7", "Command2", out + "/b2.mdb"); }},
        {"sjhf.pending", [&] { copyThrough(Places(new app::Sjhf), "Command15", "Command1", backup); }},
    };
    for (const Row& row : rows) {
      ASSERT_TRUE(QDir().mkpath(app_ + "/" + row.journal + "/in the way"));
      const auto inOut = files(out), inApp = files(app_);
      row.run();
      EXPECT_EQ(files(out), inOut) << row.journal << ": the backup's folder";
      // The live files may have been written since (their log folded in): by name only there.
      EXPECT_EQ(names(files(app_)), names(inApp)) << row.journal << ": the application folder";
      ASSERT_TRUE(QDir(app_ + "/" + row.journal).removeRecursively());
    }
    EXPECT_EQ(rowsOf(mainDb(), "select gsmc from khb order by rowid"),
              std::vector<QStringList>({{kCustomers[0]}, {kLateCustomer}}))
        << "the live data as it was";
    leave();
  } catch (const RoadFailure& e) {
    ADD_FAILURE() << e.what();
  }
}

}  // namespace

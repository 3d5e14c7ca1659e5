#pragma once
// The main window `zbd`: the program's start-up window, shown for the whole run. It holds the
// sidebar of captions with its highlight bar, the launcher buttons (one group on show at a
// time), the menu bar, and the status bar with the clock; closing it asks the exit question.
//
// Controls, by objectName: the sidebar captions `Label1_0` … `Label1_9` (the label array
// Label1, top to bottom), the highlight bar `Picture1` holding `Label2`, the box `Picture2`
// that hides the bar until the pointer first reaches the sidebar, the launcher buttons
// `Command1` … `Command41`, the menu entries (`bssz01`, `khsz00`, `khszc1`, …, `tcxt00`),
// the status bar `StatusBar1` with its panels `Panel1` and `Panel2`, and the clock `Timer1`.
// The launcher buttons, hidden until a group is chosen, are built once the window has been
// painted first (or when first asked for: a group chosen, `launcher`).
#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "app/helppage.h"

class QLabel;
class QLocale;
class QPushButton;
class QTimer;

namespace app {

inline constexpr const char* kCaption = "青禾云杉账本";
inline constexpr const char* kExitQuestion = "是否退出〖青禾云杉账本〗？";
inline constexpr const char* kNoCalculator =
    "没有找到计算器程序。\n请先安装 gnome-calculator、mate-calc、kcalc、galculator 或 xcalc 之一。";

// What a sidebar item, a launcher button or a menu item does.
struct Target {
  enum Kind { ShowGroup, OpenForm, Calculator, OpenPage, Exit, List } kind = List;
  const char* form = "";       // OpenForm: the form's registered name
  bool modal = true;           // OpenForm: modal, or beside the main window
  Page page = Page::HomePage;  // OpenPage
};

// A launcher button. Measures in twips from the client area's top-left corner; a button that no
// group shows has an empty group and no place.
struct Launcher {
  const char* button;
  const char* caption;
  const char* group;  // the sidebar caption that shows it
  int left, top, width;
  Target target;
};

// A menu entry: on the menu bar (parent "") or in the list of the entry `parent`.
struct MenuEntry {
  const char* name;
  const char* caption;
  const char* parent;
  Target target;
};

// A sidebar caption: where it stands and where the highlight bar goes over it.
struct SidebarItem {
  const char* caption;
  int itemTop, barTop;
  Target target;
};

const std::vector<Launcher>& launchers();
const std::vector<MenuEntry>& menuEntries();
const std::vector<SidebarItem>& sidebarItems();

class Zbd : public QMainWindow {
  Q_OBJECT
 public:
  explicit Zbd(QWidget* parent = nullptr);
  ~Zbd() override;

  // Where the clock reads the date and time: the system clock unless replaced.
  void setClock(std::function<QDateTime()> now);

  // Text of status-bar panel 1 or 2.
  QString panelText(int panel) const;
  // Object names of the launcher buttons on show, in table order.
  QStringList visibleLaunchers() const;
  // The launcher button `name` (built first, when the window has not been painted yet); null
  // when no launcher has that name.
  QPushButton* launcher(const QString& name);

  // The clock's text: the long date, four spaces, the time (both as `locale` writes them).
  static QString clockText(const QLocale& locale, const QDateTime& when);

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildSidebar(QWidget* client);
  void buildLaunchers();  // once
  void buildMenus();
  void buildStatusBar();

  void Form_Load();
  bool Form_QueryUnload();
  void Timer1_Timer();
  void Label1_MouseMove(int index);
  void Label2_Click();

  void showGroup(const QString& group);  // an empty group hides every launcher
  void run(const Target& target);

  std::function<QDateTime()> now_;
  std::vector<QLabel*> label1_;
  QWidget* picture1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* panel1_ = nullptr;
  QLabel* panel2_ = nullptr;
  QTimer* timer1_ = nullptr;
  bool ending_ = false;
  bool launchersBuilt_ = false;
};

}  // namespace app

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "app/artwork.h"
#include "app/mainwindow.h"
#include "platform/appfolder.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"

using namespace testing_support;
using ui::Answer;
using ui::ScriptedPrompts;

namespace {

// The sidebar as the user sees it: caption, the top of the caption and of the bar over it.
struct Item {
  QString caption;
  int itemTop, barTop;
};
const std::vector<Item> kSidebar = {
    {"本司设置", 1800, 1750}, {"客户设置", 2160, 2160}, {"单据打印", 2640, 2600},
    {"数据操作", 3120, 3050}, {"品名规格", 3495, 3480}, {"帮    助", 3960, 3900},
    {"关    于", 4350, 4320}, {"网上青禾", 4800, 4750}, {"青禾应用", 5640, 5590},
    {"退出系统", 6050, 6000},
};

// The launchers of each group, in their places (twips), with the form each opens and how.
struct Button {
  QString name, caption;
  int left, top, width;
  QString form;  // empty: not a form (calculator, navigation page)
  bool modal;
};
const std::map<QString, std::vector<Button>> kGroups = {
    {"客户设置",
     {{"Command2", "客户添加", 1920, 1680, 1095, "khsz1", true},
      {"Command3", "客户管理", 3120, 1680, 1095, "khsz2", true},
      {"Command34", "客户查询", 4320, 1680, 1095, "khsz3", true}}},
    {"单据打印",
     {{"Command17", "入库单打印", 1920, 2400, 1455, "rkddy2", true},
      {"Command5", "送货单一", 3480, 2400, 1335, "ckddy", true},
      {"Command4", "送货单二", 4920, 2400, 1575, "stjyx2", true},
      {"Command19", "入库单重打", 6600, 2400, 1215, "rkdcd", true},
      {"Command1", "出库单重打", 7920, 2400, 1335, "ckdcd", true}}},
    {"数据操作",
     {{"Command23", "库存查询", 1920, 3120, 1095, "kccx", false},
      {"Command9", "入库查询", 3120, 3120, 1095, "rkcx", false},
      {"Command16", "出库查询", 4320, 3120, 1095, "ckcx", true},
      {"Command24", "仓库盘盈", 5520, 3120, 1215, "ckpy", true},
      {"Command25", "仓库盘亏", 6840, 3120, 1215, "ckpk", true},
      {"Command21", "库存修改", 8160, 3120, 1335, "kcxg", true},
      {"Command7", "数据备份", 1920, 3840, 1095, "sjbf", true},
      {"Command15", "数据恢复", 3120, 3840, 1095, "sjhf", true},
      {"Command41", "客户信息导入", 4320, 3840, 1455, "khxxdr", true},
      {"Command28", "清空数据", 5880, 3840, 1335, "sjqk", true}}},
    {"品名规格",
     {{"Command36", "品名规格添加", 1920, 4560, 1695, "pmgg1", true},
      {"Command37", "品名规格管理", 3720, 4560, 1815, "pmgg2", true}}},
    {"青禾应用",
     {{"Command12", "计算器", 1920, 6000, 1455, "", true},
      {"Command13", "青禾导航", 3480, 6000, 1695, "", true}}},
};
// Launchers that exist but no group ever shows.
const QStringList kNeverShown = {"Command22", "Command11", "Command20", "Command8",
                                 "Command10", "Command27", "Command18"};
// Every form name the main window can open.
const QStringList kFormNames = {
    "khsz1", "khsz2",  "khsz3", "rkddy2", "ckddy", "stjyx2", "rkdcd",  "ckdcd", "kccx",  "rkcx",
    "ckcx",  "ckpy",   "ckpk",  "kcxg",   "sjbf",  "sjhf",   "khxxdr", "sjqk",  "pmgg1", "pmgg2",
    "rkddy", "stjyx6", "hdcd2", "hdcda4", "shdzf", "dyjsz",  "xfsjk",  "bssz",  "about"};

const QString kQuestion = "是否退出〖青禾云杉账本〗？";

// Which forms were asked for, and how, through the registry.
struct Opened {
  QString form;
  bool modal;
  bool operator==(const Opened&) const = default;
};
std::vector<Opened>& opened() {
  static std::vector<Opened> list;
  return list;
}

// Stand-in forms, for the tests that need a real window in front of the main window.
class ModalStandIn : public ui::Form {
 public:
  ModalStandIn() {
    build({{.name = "Command1",
            .kind = ui::Kind::Button,
            .caption = "退出",
            .width = 900,
            .height = 375}});
  }
  int loads = 0;

 protected:
  void load() override { ++loads; }
};
class BesideStandIn : public ModalStandIn {};
class HiddenPicker : public ModalStandIn {};

// Openers for the stand-ins; the wrong way of showing fails the test instead of blocking it.
void openBeside(bool modal) {
  if (modal)
    ADD_FAILURE() << "a form to open beside the main window was asked for modally";
  else
    ui::showBeside<BesideStandIn>();
}
void openModal(bool modal) {
  if (!modal)
    ADD_FAILURE() << "a modal form was asked for beside the main window";
  else
    ui::showModal<ModalStandIn>();
}

QLabel* sidebarLabel(app::Zbd& w, const QString& caption) {
  for (size_t i = 0; i < kSidebar.size(); ++i)
    if (kSidebar[i].caption == caption) return w.findChild<QLabel*>(QString("Label1_%1").arg(i));
  return nullptr;
}

class MainWindowTest : public AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    // Every form name only records the request, so no real form opens in these tests.
    for (const QString& name : kFormNames)
      ui::FormRegistry::add(name, [name](bool modal) { opened().push_back({name, modal}); });
    opened().clear();
    w = std::make_unique<app::Zbd>();
    w->show();
  }
  void TearDown() override {
    w.reset();
    ui::FormHost::unloadAll();
    settle();
    AppFolderTest::TearDown();
  }

  void hover(const QString& caption) {
    QLabel* label = sidebarLabel(*w, caption);
    ASSERT_NE(label, nullptr) << caption.toStdString();
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), label->mapToGlobal(QPointF(4, 4)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
  }
  QLabel* label2() { return w->findChild<QLabel*>("Label2"); }
  void clickBar() { QTest::mouseClick(label2(), Qt::LeftButton); }
  void choose(const QString& caption) {
    hover(caption);
    clickBar();
  }
  QStringList names(const QString& group) {
    QStringList out;
    if (kGroups.count(group))
      for (const Button& b : kGroups.at(group)) out << b.name;
    return out;
  }
  QAction* menuItem(const QString& name) { return w->findChild<QAction*>(name); }
  std::vector<ScriptedPrompts::Asked> asked(ScriptedPrompts::Asked::Kind kind) {
    std::vector<ScriptedPrompts::Asked> out;
    for (const auto& a : prompts.asked)
      if (a.kind == kind) out.push_back(a);
    return out;
  }
  QString helpUrl(const QString& fragment) {
    QUrl url = QUrl::fromLocalFile(platform::appFile("help.html"));
    url.setFragment(fragment);
    return url.toString();
  }

  ScriptedPrompts prompts;
  std::unique_ptr<app::Zbd> w;
};

TEST_F(MainWindowTest, StartsWithCaptionSizeStatusLineAndNoLauncher) {
  EXPECT_EQ(w->windowTitle(), "青禾云杉账本");
  EXPECT_TRUE(w->visibleLaunchers().isEmpty());
  // The launchers come once the window has been painted, every one hidden.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->findChildren<QPushButton*>().size() == 29; }, 10000))
      << w->findChildren<QPushButton*>().size() << " launchers";
  for (auto* b : w->findChildren<QPushButton*>())
    EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
  // Client area 11910 x 8220 twips below the menu bar; the status bar along its bottom.
  EXPECT_EQ(w->centralWidget()->width(), 794);
  EXPECT_EQ(w->centralWidget()->height() + w->statusBar()->height(), 548);
  EXPECT_EQ(w->statusBar()->height(), 23);
  EXPECT_FALSE(w->panelText(1).isEmpty());
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_TRUE(opened().empty());
  // The bar waits under Picture2, with nothing highlighted; a click on it does nothing.
  auto* bar = w->findChild<QWidget*>("Picture1");
  EXPECT_EQ(bar->geometry(), QRect(21, 429, 90, 20));
  EXPECT_TRUE(w->findChild<QWidget*>("Picture2")->geometry().contains(bar->geometry()));
  clickBar();
  EXPECT_TRUE(w->visibleLaunchers().isEmpty());
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(MainWindowTest, HoverMovesTheBarOverTheItemAndNamesIt) {
  auto* bar = w->findChild<QWidget*>("Picture1");
  for (const Item& item : kSidebar) {
    SCOPED_TRACE(item.caption.toStdString());
    QLabel* label = sidebarLabel(*w, item.caption);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), item.caption);
    EXPECT_EQ(label->y(), ui::px(item.itemTop));
    hover(item.caption);
    EXPECT_EQ(bar->pos(), QPoint(ui::px(280), ui::px(item.barTop)));
    EXPECT_EQ(label2()->text(), item.caption);
    EXPECT_TRUE(bar->geometry().intersects(label->geometry()));
  }
  EXPECT_TRUE(w->visibleLaunchers().isEmpty()) << "hovering shows nothing";
}

TEST_F(MainWindowTest, EachGroupShowsExactlyItsButtonsInTheirPlaces) {
  for (const auto& [group, buttons] : kGroups) {
    SCOPED_TRACE(group.toStdString());
    choose(group);
    EXPECT_EQ(w->visibleLaunchers(), names(group));
    for (const Button& b : buttons) {
      auto* button = w->launcher(b.name);
      ASSERT_NE(button, nullptr) << b.name.toStdString();
      EXPECT_EQ(button->text(), b.caption);
      EXPECT_EQ(button->geometry(), QRect(ui::px(b.left), ui::px(b.top), ui::px(b.width), 41));
      EXPECT_EQ(button->font().family(), ui::mapFontFamily("宋体"));
      EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 10.5);
    }
    for (const QString& hidden : kNeverShown)
      EXPECT_TRUE(w->launcher(hidden)->isHidden()) << hidden.toStdString();
  }
}

TEST_F(MainWindowTest, SidebarSequencesLeaveTheRightButtonsAndDoTheRightThing) {
  struct Case {
    QStringList clicks;
    QStringList visible;
    std::vector<Opened> forms;
    QString url;  // fragment of the help page opened, if any
  };
  const std::vector<Case> cases = {
      {{"数据操作", "青禾应用"}, {"Command12", "Command13"}, {}, ""},
      {{"客户设置", "本司设置"}, {}, {{"bssz", true}}, ""},
      {{"单据打印", "帮    助"}, {}, {}, "sidebar"},
      {{"品名规格", "关    于"}, {}, {{"about", true}}, ""},
      {{"青禾应用", "网上青禾"}, {}, {}, "home"},
      {{"客户设置", "单据打印"}, names("单据打印"), {}, ""},
      {{"数据操作", "数据操作"}, names("数据操作"), {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicks.join(" > ").toStdString());
    opened().clear();
    prompts.clear();
    for (const QString& caption : c.clicks) choose(caption);
    EXPECT_EQ(w->visibleLaunchers(), c.visible);
    EXPECT_EQ(opened(), c.forms);
    auto urls = asked(ScriptedPrompts::Asked::Url);
    if (c.url.isEmpty()) {
      EXPECT_TRUE(urls.empty());
    } else {
      ASSERT_EQ(urls.size(), 1u);
      EXPECT_EQ(urls[0].text, helpUrl(c.url));
    }
    EXPECT_TRUE(asked(ScriptedPrompts::Asked::Message).empty());
  }
}

TEST_F(MainWindowTest, TheBarKeepsItsLastItemAndItsMarginDoesNothing) {
  hover("品名规格");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(sidebarLabel(*w, "品名规格"), &leave);
  // A click on the box beside its caption label does nothing.
  auto* bar = w->findChild<QWidget*>("Picture1");
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, 18));
  EXPECT_TRUE(w->visibleLaunchers().isEmpty());
  clickBar();
  EXPECT_EQ(w->visibleLaunchers(), names("品名规格"));
  // Hovering another item changes nothing until the bar is clicked.
  hover("客户设置");
  EXPECT_EQ(w->visibleLaunchers(), names("品名规格"));
  // A right-button click is no click.
  QTest::mouseClick(label2(), Qt::RightButton);
  EXPECT_EQ(w->visibleLaunchers(), names("品名规格"));
}

TEST_F(MainWindowTest, LaunchersOpenTheirFormsAndKeepTheGroup) {
  for (const auto& [group, buttons] : kGroups) {
    choose(group);
    for (const Button& b : buttons) {
      if (b.form.isEmpty()) continue;
      SCOPED_TRACE(b.name.toStdString());
      opened().clear();
      w->launcher(b.name)->click();
      EXPECT_EQ(opened(), (std::vector<Opened>{{b.form, b.modal}}));
      EXPECT_EQ(w->visibleLaunchers(), names(group));
    }
  }
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(MainWindowTest, CalculatorAndNavigationPage) {
  choose("青禾应用");
  auto* calculator = w->launcher("Command12");
  calculator->click();
  EXPECT_EQ(asked(ScriptedPrompts::Asked::Calculator).size(), 1u);
  EXPECT_TRUE(asked(ScriptedPrompts::Asked::Message).empty());

  prompts.calculatorAvailable = false;
  calculator->click();
  auto messages = asked(ScriptedPrompts::Asked::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains("计算器"));
  EXPECT_EQ(messages[0].title, "青禾云杉账本");

  w->launcher("Command13")->click();
  auto urls = asked(ScriptedPrompts::Asked::Url);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].text, helpUrl("nav"));
  EXPECT_EQ(w->visibleLaunchers(), names("青禾应用"));

  // No browser to open the page: the user is told in Chinese where the page is.
  prompts.clear();
  prompts.browserAvailable = false;
  w->launcher("Command13")->click();
  messages = asked(ScriptedPrompts::Asked::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains("无法打开网页浏览器")) << messages[0].text.toStdString();
  EXPECT_TRUE(messages[0].text.contains("help.html"));
}

TEST_F(MainWindowTest, MenusOpenTheirFormsAndLeaveTheGroup) {
  QStringList bar;
  for (QAction* a : w->menuBar()->actions()) bar << a->text();
  EXPECT_EQ(bar, QStringList({"【本司设置】", "【客户设置】", "【数据操作】", "【品名规格】",
                              "【帮助关于】", "【退出系统】"}));
  struct Case {
    QString item, caption, list;  // list: the menu holding it ("" on the bar)
    QString form;                 // or a help page fragment in `page`
    QString page;
  };
  const std::vector<Case> cases = {
      {"bssz01", "【本司设置】", "", "bssz", ""},
      {"khszc1", "客户添加", "khsz00", "khsz1", ""},
      {"khszc2", "客户管理", "khsz00", "khsz2", ""},
      {"kfszc3", "客户查询", "khsz00", "khsz3", ""},
      {"sjcz01", "数据备份", "sjcz00", "sjbf", ""},
      {"sjcz02", "数据恢复", "sjcz00", "sjhf", ""},
      {"njsz01", "品名规格添加", "njsz00", "pmgg1", ""},
      {"njsz02", "品名规格管理", "njsz00", "pmgg2", ""},
      {"xtbzc1", "帮助", "xtbz00", "", "menu"},
      {"xtbzc2", "关于", "xtbz00", "about", ""},
  };
  choose("单据打印");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.toStdString());
    opened().clear();
    prompts.clear();
    QAction* action = menuItem(c.item);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), c.caption);
    if (!c.list.isEmpty()) {
      auto* list = w->findChild<QMenu*>(c.list);
      ASSERT_NE(list, nullptr);
      EXPECT_TRUE(list->actions().contains(action));
    }
    action->trigger();
    if (c.form.isEmpty()) {
      EXPECT_TRUE(opened().empty());
      auto urls = asked(ScriptedPrompts::Asked::Url);
      ASSERT_EQ(urls.size(), 1u);
      EXPECT_EQ(urls[0].text, helpUrl(c.page));
    } else {
      EXPECT_EQ(opened(), (std::vector<Opened>{{c.form, true}}));
      EXPECT_TRUE(prompts.asked.empty());
    }
    EXPECT_EQ(w->visibleLaunchers(), names("单据打印"));
  }
}

TEST_F(MainWindowTest, TheFourAddressesDiffer) {
  choose("帮    助");
  choose("网上青禾");
  menuItem("xtbzc1")->trigger();
  choose("青禾应用");
  w->launcher("Command13")->click();
  QStringList urls;
  for (const auto& a : asked(ScriptedPrompts::Asked::Url)) urls << a.text;
  ASSERT_EQ(urls.size(), 4);
  EXPECT_EQ(QSet<QString>(urls.begin(), urls.end()).size(), 4);
  // The page is in the application folder, copied there when it was missing.
  EXPECT_TRUE(QFile::exists(platform::appFile("help.html")));
}

TEST_F(MainWindowTest, EveryExitPathAsksTheSameQuestionAndNoKeepsEverything) {
  const std::vector<std::pair<std::string, std::function<void()>>> paths = {
      {"close box", [&] { w->close(); }},
      {"menu 【退出系统】", [&] { menuItem("tcxt00")->trigger(); }},
      {"sidebar 退出系统", [&] { choose("退出系统"); }},
  };
  ui::FormRegistry::add("kccx", openBeside);
  choose("数据操作");
  w->launcher("Command23")->click();
  ASSERT_TRUE(ui::isLoaded<BesideStandIn>());
  for (const auto& [path, act] : paths) {
    SCOPED_TRACE(path);
    prompts.clear();
    prompts.answer(Answer::No);
    act();
    auto messages = asked(ScriptedPrompts::Asked::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, kQuestion);
    EXPECT_EQ(messages[0].title, "青禾云杉账本");
    EXPECT_EQ(messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(messages[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(messages[0].defaultButton, Answer::Yes);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->visibleLaunchers(), names("数据操作"));
    EXPECT_TRUE(ui::isLoaded<BesideStandIn>() && ui::form<BesideStandIn>().isVisible());
  }
}

TEST_F(MainWindowTest, YesEndsTheProgramWithEveryOtherWindow) {
  const std::vector<std::pair<std::string, std::function<void()>>> paths = {
      {"close box", [&] { w->close(); }},
      {"menu 【退出系统】", [&] { menuItem("tcxt00")->trigger(); }},
      {"sidebar 退出系统", [&] { choose("退出系统"); }},
  };
  ui::FormRegistry::add("rkcx", openBeside);
  for (const auto& [path, act] : paths) {
    SCOPED_TRACE(path);
    if (!w) {
      w = std::make_unique<app::Zbd>();
      w->show();
    }
    choose("数据操作");
    w->launcher("Command9")->click();
    ui::form<HiddenPicker>().show();  // a picker used once and kept hidden
    ui::form<HiddenPicker>().hide();
    ASSERT_TRUE(ui::form<BesideStandIn>().isVisible());
    prompts.clear();
    prompts.answer(Answer::Yes);
    act();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(ui::isLoaded<BesideStandIn>());
    EXPECT_FALSE(ui::isLoaded<HiddenPicker>());
    EXPECT_EQ(asked(ScriptedPrompts::Asked::Message).size(), 1u);
    settle();
    w.reset();
  }
}

TEST_F(MainWindowTest, AModalFormBlocksTheWindowWhileTheClockGoesOn) {
  QDateTime now(QDate(2024, 3, 5), QTime(14, 3, 5));
  w->setClock([&now] { return now; });
  ui::FormRegistry::add("khsz1", openModal);
  choose("客户设置");
  bool ran = false;
  whenShown<ModalStandIn>([&](ModalStandIn& f) {
    ran = true;
    EXPECT_EQ(QApplication::activeModalWidget(), &f);
    EXPECT_EQ(f.loads, 1);
    now = now.addSecs(61);
    // The next tick shows it; a loaded machine may delay the tick, so wait for it.
    const QString expected = app::Zbd::clockText(QLocale(), now);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->panelText(2) == expected; }, 10000))
        << "the clock shows " << w->panelText(2).toStdString() << ", not " << expected.toStdString();
    f.unload();
  });
  w->launcher("Command2")->click();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(ui::isLoaded<ModalStandIn>());
  EXPECT_EQ(w->visibleLaunchers(), names("客户设置"));
}

TEST_F(MainWindowTest, AFormBesideIsBroughtToTheFrontNotLoadedAgain) {
  ui::FormRegistry::add("kccx", openBeside);
  choose("数据操作");
  auto* launcher = w->launcher("Command23");
  launcher->click();
  ASSERT_TRUE(ui::isLoaded<BesideStandIn>());
  BesideStandIn* first = &ui::form<BesideStandIn>();
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowModality(), Qt::NonModal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  launcher->click();
  EXPECT_EQ(&ui::form<BesideStandIn>(), first);
  EXPECT_EQ(first->loads, 1);
  // The other launchers still work while it is open.
  opened().clear();
  w->launcher("Command16")->click();
  EXPECT_EQ(opened(), (std::vector<Opened>{{"ckcx", true}}));
}

TEST_F(MainWindowTest, TheClockFollowsTheTimeEveryTick) {
  QDateTime now(QDate(2024, 3, 5), QTime(14, 3, 5));
  w->setClock([&now] { return now; });
  // The timer ticks every 100 ms; a loaded machine may delay a tick, so wait for it.
  const auto shows = [&](const QDateTime& t) {
    return QTest::qWaitFor(
        [&] { return w->panelText(2) == app::Zbd::clockText(QLocale(), t); }, 5000);
  };
  EXPECT_TRUE(shows(now));
  const QString first = w->panelText(2);
  // In Chinese whatever the desktop's language.
  EXPECT_EQ(first, "2024年3月5日星期二    14:03:05");
  now = now.addSecs(1);
  EXPECT_TRUE(shows(now));
  EXPECT_NE(w->panelText(2), first);
  // The panel is wide enough for the whole text.
  auto* panel = w->findChild<QLabel*>("Panel2");
  EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text()));
}

TEST(ClockText, LongDateFourSpacesAndTimeAsTheLocaleWritesThem) {
  const QDateTime when(QDate(2024, 3, 5), QTime(14, 3, 5));
  EXPECT_EQ(app::Zbd::clockText(QLocale("zh_CN"), when), "2024年3月5日星期二    14:03:05");
  EXPECT_EQ(app::Zbd::clockText(QLocale("en_US"), when), "Tuesday, March 5, 2024    2:03:05 PM");
  EXPECT_EQ(app::Zbd::clockText(QLocale("ja_JP"), when), "2024年3月5日火曜日    14時03分05秒");
}

// Runs on its own (CTest starts each test in a process of its own): a launcher whose form is
// not built yet does nothing at all.
TEST(MainWindowUnbuilt, ALauncherWithoutItsFormDoesNothing) {
  QTemporaryDir dir;
  platform::setAppFolder(dir.path());
  ScriptedPrompts prompts;
  app::Zbd w;
  w.show();
  QString button, group;
  for (const auto& [g, buttons] : kGroups)
    for (const Button& b : buttons)
      if (button.isEmpty() && !b.form.isEmpty() && !ui::FormRegistry::has(b.form)) {
        button = b.name;
        group = g;
      }
  if (button.isEmpty()) GTEST_SKIP() << "every launcher's form is built";
  size_t sidebar = 0;
  while (kSidebar[sidebar].caption != group) ++sidebar;
  auto* label = w.findChild<QLabel*>(QString("Label1_%1").arg(sidebar));
  QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), label->mapToGlobal(QPointF(4, 4)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(label, &move);
  QTest::mouseClick(w.findChild<QLabel*>("Label2"), Qt::LeftButton);
  const int windows = QApplication::topLevelWidgets().size();
  w.launcher(button)->click();
  settle();
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(w.visibleLaunchers().contains(button));
  platform::setAppFolder(QString());
}

}  // namespace

// What the main window paints of its background is the picture drawn whole, pixel for pixel: at
// the first start (which leaves the figures in the cache), at later ones (which read them), over
// a region of many rectangles, beyond the picture, and afresh when the cache was cut short.
TEST(BackgroundPicture, ThePaintedBackgroundIsThePictureDrawnWhole) {
  // A cache folder of this test's own: the windows of tests running beside it write theirs.
  QTemporaryDir cacheHome;
  ASSERT_TRUE(cacheHome.isValid());
  qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
  const QString cacheFolder =
      QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/qinghe-ledger";
  QDir(cacheFolder).removeRecursively();
  const QImage drawn = app::backgroundPicture().toImage().convertToFormat(QImage::Format_RGB32);
  const auto painted = [](const QRegion& region, QSize size = QSize(1024, 768)) {
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    app::Background().paint(p, region);
    return out;
  };
  EXPECT_EQ(painted(QRect(0, 0, 1024, 768)), drawn);  // the first start draws and stores
  QDirIterator files(cacheFolder, QDir::Files);
  ASSERT_TRUE(files.hasNext());
  const QString cache = files.next();
  EXPECT_FALSE(files.hasNext());
  EXPECT_LT(QFile(cache).size(), 1024 * 768);  // the figures, not the whole picture

  // A later start, over what the captions leave: a region of rectangles through every figure.
  const QRect holes[] = {{120, 20, 30, 30}, {40, 100, 80, 300}, {600, 500, 30, 30}, {0, 84, 1024, 1}};
  QRegion region(0, 0, 1024, 768);
  QImage expected = drawn;
  for (const QRect& hole : holes) {
    region -= hole;
    QPainter(&expected).fillRect(hole, Qt::black);
  }
  EXPECT_GT(region.rectCount(), 8);
  EXPECT_EQ(painted(region), expected);
  // Beyond the picture, the colour of its last row.
  const QImage larger = painted(QRect(0, 0, 1100, 800), QSize(1100, 800));
  EXPECT_EQ(larger.copy(0, 0, 1024, 768), drawn);
  EXPECT_EQ(larger.pixel(1050, 100), qRgb(190, 220, 200));
  EXPECT_EQ(larger.pixel(100, 790), qRgb(190, 220, 200));

  // What a later start shows comes from the file: one pixel marked there is one pixel on screen.
  QFile file(cache);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray whole = file.readAll();
  file.seek(whole.size() - 4);
  file.write(QByteArray(4, '\0'));
  file.close();
  const QImage marked = painted(QRect(0, 0, 1024, 768));
  int differing = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) differing += marked.pixel(x, y) != drawn.pixel(x, y);
  EXPECT_EQ(differing, 1);

  // A file cut short is drawn afresh and written whole again.
  ASSERT_TRUE(file.resize(whole.size() - 1));
  EXPECT_EQ(painted(QRect(0, 0, 1024, 768)), drawn);
  EXPECT_EQ(QFile(cache).size(), whole.size());
}

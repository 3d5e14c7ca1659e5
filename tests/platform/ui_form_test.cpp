#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>

#include "platform/program_error.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

// A small form: two boxes chained to a button, and a picker-like second form.
class Host : public ui::Form {
 public:
  Host() {
    build({{.name = "Text1", .kind = ui::Kind::TextBox, .left = 150, .top = 150, .width = 1500, .height = 300},
           {.name = "Text2", .kind = ui::Kind::TextBox, .left = 150, .top = 600, .width = 1500, .height = 300},
           {.name = "Text3", .kind = ui::Kind::TextBox, .left = 150, .top = 1050, .width = 1500, .height = 300},
           {.name = "Command1", .kind = ui::Kind::Button, .caption = "确定", .left = 150, .top = 1500,
            .width = 1200, .height = 375, .font = {.family = "宋体", .size = 10.5}},
           {.name = "Label1", .kind = ui::Kind::Label, .caption = "标签", .left = 2000, .top = 150,
            .width = 900, .height = 255}});
    setEnterChain({"Text1", "Text2", "Command1"});
    onClick("Command1", [this] { ++clicks; });
    onClick("Label1", [this] { ++labelClicks; });
    onKeyDown("Text3", [this](int key, Qt::KeyboardModifiers) {
      textBeforeKey = text("Text3");
      return key == Qt::Key_X;  // swallows x
    });
  }
  int loads = 0, clicks = 0, labelClicks = 0;
  QString textBeforeKey;

 protected:
  void load() override { ++loads; }
};

class Picker : public ui::Form {
 public:
  Picker() { build({{.name = "Command1", .kind = ui::Kind::Button, .caption = "确认选择(&Q)", .width = 1500, .height = 375}}); }
};

class FormTest : public AppFolderTest {
 protected:
  void TearDown() override {
    ui::FormHost::unloadAll();
    settle();
    AppFolderTest::TearDown();
  }
};

TEST_F(FormTest, ControlsComeFromTheTableInTwips) {
  Host& f = ui::form<Host>();
  auto* button = f.ctl<QPushButton>("Command1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->geometry(), QRect(10, 100, 80, 25));
  EXPECT_EQ(button->font().family(), "Noto Serif CJK SC");
  EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 10.5);
  EXPECT_FALSE(button->autoDefault());
  EXPECT_EQ(f.text("Command1"), "确定");
  EXPECT_EQ(f.control("Nope"), nullptr);
  EXPECT_EQ(ui::mapFontFamily("黑体"), "Noto Sans CJK SC");
}

TEST_F(FormTest, OneInstanceLoadedOnceAndAfreshAfterUnload) {
  Host* first = &ui::form<Host>();
  EXPECT_EQ(&ui::form<Host>(), first);
  EXPECT_EQ(first->loads, 1);
  first->unload();
  EXPECT_FALSE(ui::isLoaded<Host>());
  settle();
  Host& second = ui::form<Host>();
  EXPECT_EQ(second.loads, 1);
  EXPECT_TRUE(ui::isLoaded<Host>());
}

TEST_F(FormTest, ShowModalBlocksUntilHidden) {
  bool ranInside = false;
  whenShown<Host>([&](Host& f) {
    ranInside = true;
    f.hide();
  });
  ui::showModal<Host>();
  EXPECT_TRUE(ranInside);  // the code after showModal runs after the form went away
  EXPECT_FALSE(ui::form<Host>().isVisible());
}

TEST_F(FormTest, EnterFollowsTheChainAndPressesButtons) {
  Host& f = ui::form<Host>();
  f.show();
  f.activateWindow();
  f.focus("Text1");
  QTest::keyClick(f.control("Text1"), Qt::Key_Return);
  EXPECT_EQ(f.focusedName(), "Text2");
  QTest::keyClick(f.control("Text2"), Qt::Key_Return);
  EXPECT_EQ(f.focusedName(), "Command1");
  EXPECT_EQ(f.clicks, 0);
  QTest::keyClick(f.control("Command1"), Qt::Key_Return);
  EXPECT_EQ(f.clicks, 1);
  // A text box outside the chain keeps the focus and presses nothing; the form stays open.
  f.focus("Text3");
  QTest::keyClick(f.control("Text3"), Qt::Key_Return);
  QTest::keyClick(f.control("Text3"), Qt::Key_Escape);
  EXPECT_EQ(f.clicks, 1);
  EXPECT_TRUE(f.isVisible());
}

TEST_F(FormTest, KeyDownRunsBeforeTheKeyChangesTheBox) {
  Host& f = ui::form<Host>();
  f.show();
  f.focus("Text3");
  QTest::keyClicks(f.control("Text3"), "ab");
  EXPECT_EQ(f.textBeforeKey, "a");
  QTest::keyClick(f.control("Text3"), Qt::Key_X);
  EXPECT_EQ(f.text("Text3"), "ab");
}

// A text wider than its box shows from its start when the program fills the box; the box being
// typed in keeps its cursor where the typing goes on.
TEST_F(FormTest, ABoxFilledByTheProgramShowsTheStartOfItsText) {
  Host& f = ui::form<Host>();
  f.show();
  const QString wide = "白联存根" + QString(40, u'长');
  f.setText("Text1", wide);
  EXPECT_EQ(f.ctl<QLineEdit>("Text1")->cursorPosition(), 0);
  f.focus("Text2");
  f.setText("Text2", wide);
  EXPECT_EQ(f.ctl<QLineEdit>("Text2")->cursorPosition(), wide.size());
}

TEST_F(FormTest, IndexedBoxesMoveForwardOnEnterAndBackOnDown) {
  Host& f = ui::form<Host>();
  f.setEnterChain({});
  f.setIndexedBoxes({"Text1", "Text2", "Text3", "Command1"});
  f.show();
  f.focus("Text2");
  QTest::keyClick(f.control("Text2"), Qt::Key_Down);
  EXPECT_EQ(f.focusedName(), "Text1");
  QTest::keyClick(f.control("Text1"), Qt::Key_Down);  // nothing before the first
  EXPECT_EQ(f.focusedName(), "Text1");
  QTest::keyClick(f.control("Text1"), Qt::Key_Return);
  QTest::keyClick(f.control("Text2"), Qt::Key_Return);
  QTest::keyClick(f.control("Text3"), Qt::Key_Return);
  EXPECT_EQ(f.focusedName(), "Command1");
}

TEST_F(FormTest, LabelClicks) {
  Host& f = ui::form<Host>();
  f.show();
  QTest::mouseClick(f.control("Label1"), Qt::LeftButton);
  EXPECT_EQ(f.labelClicks, 1);
}

// Activation: on first show, and on return from another form of the program; not after a message
// box, a file dialog, or a switch to another program.
TEST_F(FormTest, ActivationFollowsTheProgramsForms) {
  Host& host = ui::form<Host>();
  int afterFirstShow = -1, afterMessage = -1, afterFileDialog = -1, afterOtherProgram = -1,
      afterLateActivation = -1;
  whenShown<Host>([&](Host& f) {
    afterFirstShow = f.activationCount();
    // A real message box, closed by a timer.
    soon([] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    }, 20);
    ui::QtPrompts().message("提示", "信息提示", ui::Icon::Information, ui::Buttons::Ok, ui::Answer::Ok);
    f.activateWindow();
    // The window system activates in its own time (on X, the window manager).
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    QApplication::processEvents();
    afterMessage = f.activationCount();
    // A real file dialog, closed by a timer.
    soon([] {
      if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) d->reject();
    }, 20);
    QFileDialog dialog(&f);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.exec();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    QApplication::processEvents();
    afterFileDialog = f.activationCount();
    // Another program in front and back again.
    QWidget other;  // not a program form: stands for another program's window
    other.show();
    other.activateWindow();
    // On X the modal host holds the program's other windows back, and the window manager leaves
    // the focus with it; the step then shows that the host's own return counts for nothing.
    QTest::qWaitForWindowActive(&other, 1000);
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    QApplication::processEvents();
    afterOtherProgram = f.activationCount();
    // A picker shown modally and hidden activates the host again.
    whenShown<Picker>([](Picker& p) {
      EXPECT_TRUE(QTest::qWaitForWindowActive(&p));  // in front, as the user finds it
      p.hide();
    });
    ui::showModal<Picker>();
    // The window system hands the activation back in its own time (on X, the window manager).
    QTest::qWaitFor([&] { return f.activationCount() == 2; }, 5000);
    QApplication::processEvents();
    // The window manager may still hand the hidden picker an activation it asked for before the
    // hide, and then give it back to the host: a hidden form stands in front of nothing, so
    // neither counts.
    Picker& picker = ui::form<Picker>();
    const int pickerActivations = picker.activationCount();
    QEvent late(QEvent::WindowActivate), back(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&picker, &late);
    QCoreApplication::sendEvent(&f, &back);
    afterLateActivation = f.activationCount();
    EXPECT_EQ(picker.activationCount(), pickerActivations);
    f.hide();
  });
  host.showModal();
  EXPECT_EQ(afterFirstShow, 1);
  EXPECT_EQ(afterMessage, 1);
  EXPECT_EQ(afterFileDialog, 1);
  EXPECT_EQ(afterOtherProgram, 1);
  EXPECT_EQ(host.activationCount(), 2);
  EXPECT_EQ(afterLateActivation, 2);
}

TEST_F(FormTest, RegistryOpensFormsByName) {
  ui::FormRegistry::add("testhost", [](bool modal) {
    if (modal) {
      whenShown<Host>([](Host& f) { f.hide(); });
      ui::showModal<Host>();
    } else {
      ui::showBeside<Host>();
    }
  });
  EXPECT_TRUE(ui::FormRegistry::open("testhost", true));
  EXPECT_FALSE(ui::form<Host>().isVisible());
  EXPECT_TRUE(ui::FormRegistry::open("testhost", false));
  EXPECT_TRUE(ui::form<Host>().isVisible());
  EXPECT_FALSE(ui::FormRegistry::open("nosuchform", true));
}

TEST_F(FormTest, ScriptedPromptsAnswerAndRecord) {
  ui::ScriptedPrompts script;
  script.answer(ui::Answer::No).file("/tmp/x.xls");
  EXPECT_FALSE(ui::askYesNo("是否确认打印？", "送货单打印"));
  EXPECT_TRUE(ui::askYesNo("再问", "标题"));  // nothing queued: the default button
  EXPECT_EQ(ui::prompts().openFileName("打开", "*.xls"), "/tmp/x.xls");
  EXPECT_EQ(ui::prompts().saveFileName("保存", "*.xls"), "");
  ASSERT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(script.asked[0].title, "送货单打印");
  EXPECT_EQ(script.asked[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(script.lastMessage().text, "再问");
}

}  // namespace

namespace {

// A message box or a file dialog stands over the active window. Should that window go while the
// box is open (its deletion was pending, and the box's own event loop carries it out: a picker
// closed just before, say), the box goes with it and counts as cancelled; the program goes on.
TEST(RealPrompts, AWindowThatGoesUnderAnOpenBoxEndsTheBoxNotTheProgram) {
  const std::function<void(ui::QtPrompts&)> asks[] = {
      [](ui::QtPrompts& p) {
        EXPECT_EQ(p.message("是否确认打印？", "送货单打印", ui::Icon::Question, ui::Buttons::YesNo,
                            ui::Answer::Yes),
                  ui::Answer::No);
      },
      [](ui::QtPrompts& p) { EXPECT_EQ(p.saveFileName("保存", "Excel 文件 (*.xlsx)", QString()), ""); }};
  for (const auto& ask : asks) {
    auto* window = new QWidget;
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(QApplication::activeWindow(), window);
    QPointer<QWidget> gone(window);
    window->deleteLater();
    // A box that outlives its window is closed after a while, and the check below fails.
    QTimer late;
    late.setSingleShot(true);
    QObject::connect(&late, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    late.start(5000);
    ui::QtPrompts real;
    ask(real);
    EXPECT_TRUE(gone.isNull());
  }
}

// A name the form lacks is reported by every operation that takes a name (the tests' handler
// makes it a failure; here it is caught) and changes nothing.
// An empty name is reported the same way: it never reaches an unnamed widget of the form (the tab
// bar of a tab control, a grid's header view).
class Tabbed : public Host {
 public:
  Tabbed() {
    build({{.name = "SSTab1", .kind = ui::Kind::Tabs, .width = 3000, .height = 2000,
            .items = {"一", "二"}},
           {.name = "DataGrid1", .kind = ui::Kind::Grid, .width = 2000, .height = 1000,
            .parent = "SSTab1:0"}});
  }
  using Form::addEnterChain;
  using Form::setIndexedBoxes;
  using Form::setDefaultAndCancel;
};

// Every operation on a name the form lacks, or on no name, is the program's mistake: it throws and
// changes nothing.
TEST(FormNames, AnEmptyOrUnknownNameIsAProgramErrorNotPassedOver) {
  for (const QString& name : {QString(), QStringLiteral("Text9")}) {
    SCOPED_TRACE(name.toStdString());
    Tabbed f;
    f.setText("Text1", "原文");
    EXPECT_EQ(f.control(name), nullptr);  // asking whether a control exists is no mistake
    const std::vector<std::function<void()>> operations = {
        [&] { f.text(name); },
        [&] { f.setText(name, "x"); },
        [&] { f.setChecked(name, true); },
        [&] { f.isChecked(name); },
        [&] { f.onClick(name, [] { ADD_FAILURE() << "a handler on no control ran"; }); },
        [&] { f.onChange(name, [] {}); },
        [&] { f.onKeyDown(name, [](int, Qt::KeyboardModifiers) { return true; }); },
        [&] { f.focus(name); },
        [&] { f.setEnabled(name, false); },
        [&] { f.setVisible(name, false); },
        [&] { f.addEnterChain({"Text1", name}); },
        [&] { f.setIndexedBoxes({name, "Text2"}); },
        [&] { f.setDefaultAndCancel(name); },
    };
    for (size_t i = 0; i < operations.size(); ++i) {
      SCOPED_TRACE(i);
      try {
        operations[i]();
        ADD_FAILURE() << "no error";
      } catch (const platform::ProgramError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("“" + name + "”")) << e.what();
      }
    }
    EXPECT_EQ(f.text("Text1"), "原文");
    for (const char* other : {"Text1", "SSTab1"}) EXPECT_TRUE(f.control(other)->isEnabled());
    EXPECT_TRUE(f.control("DataGrid1")->isEnabled());
  }
}

// Names resolved when the form was built still lead to the control that bears the name now: one
// put in the place of a deleted control is found; no name finds nothing, though unnamed widgets
// are there.
TEST(FormNames, ANameLeadsToTheControlBearingItNow) {
  Host f;
  EXPECT_EQ(f.control(""), nullptr);
  delete f.control("Text2");
  EXPECT_EQ(f.control("Text2"), nullptr);
  auto* replacement = new QLineEdit(&f);
  replacement->setObjectName("Text2");
  f.setText("Text2", "新");
  EXPECT_EQ(f.control("Text2"), replacement);
  EXPECT_EQ(replacement->text(), "新");
}

}  // namespace

// The application's last guard: an exception an event handler lets through is told in a message
// box, and the program, its windows and what was typed go on.
#include <QPushButton>
#include <QTest>

#include "data/files.h"
#include "data/tables.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"

namespace {

// Throws out of its click handler each time. The counter goes up before the throw, so a test can
// tell that the handler ran even though it never finished.
class Failing : public ui::Form {
 public:
  Failing() {
    build({{.name = "Text1", .kind = ui::Kind::TextBox, .left = 150, .top = 150, .width = 3000, .height = 300},
           {.name = "Command1", .kind = ui::Kind::Button, .caption = "查找", .left = 150, .top = 600,
            .width = 1200, .height = 375}});
    onClick("Command1", [this] {
      ++clicks;
      throw db::DbError("LIKE or GLOB pattern too complex");
    });
  }
  int clicks = 0;
};

// A form that names, when it is built, a control it does not have.
class MisWired : public ui::Form {
 public:
  MisWired() {
    // The object name is what the guard's message calls the form, so the expected texts in the
    // tests depend on it.
    setObjectName("miswired");
    build({{.name = "Command1", .kind = ui::Kind::Button, .caption = "确定", .width = 1200,
            .height = 375}});
    // The name is looked up here, while the form is being built, so the error leaves the
    // constructor and the form never comes into being.
    onClick("Command9", [] {});
  }
};

// A form whose button runs the mistake a test gives it.
class Mistaken : public ui::Form {
 public:
  Mistaken() {
    setObjectName("mistaken");
    build({{.name = "Text1", .kind = ui::Kind::TextBox, .left = 150, .top = 150, .width = 3000, .height = 300},
           {.name = "Command1", .kind = ui::Kind::Button, .caption = "查找", .left = 150, .top = 600,
            .width = 1200, .height = 375}});
    onClick("Command1", [this] {
      ++clicks;
      mistake();
    });
  }
  // To be set before the button is clicked: calling an empty std::function throws
  // std::bad_function_call, which would hide the mistake under test.
  std::function<void()> mistake;
  int clicks = 0;
};

// Puts the program's own error report in place for each test and keeps the messages it asks in
// prompts_, where they can be counted and compared. The handler that stood before is put back
// afterwards, so other tests in the same run are not affected.
class ApplicationGuardTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    previous_ = ui::setUncaughtErrorHandler({});  // the program's own report
  }
  void TearDown() override {
    // The forms are unloaded and the event loop settled while the base fixture still stands; its
    // own TearDown comes last, as its SetUp came first.
    ui::setUncaughtErrorHandler(previous_);
    ui::FormHost::unloadAll();
    testing_support::settle();
    AppFolderTest::TearDown();
  }
  ui::ScriptedPrompts prompts_;
  ui::UncaughtErrorHandler previous_;
};

TEST_F(ApplicationGuardTest, AnExceptionFromAHandlerIsToldAndTheFormAndItsTextGoOn) {
  // The guard belongs to ui::Application, so the checks below mean something only if the test
  // program runs on that class and not on a plain QApplication.
  ASSERT_NE(dynamic_cast<ui::Application*>(QCoreApplication::instance()), nullptr);
  Failing& f = ui::form<Failing>();
  f.showBeside();
  f.setText("Text1", "正在输入的内容");
  // A second round shows that the guard holds more than once: the button still works after the
  // first failure, and each click adds exactly one message.
  for (int round = 1; round <= 2; ++round) {
    QTest::mouseClick(f.ctl<QPushButton>("Command1"), Qt::LeftButton);
    EXPECT_EQ(f.clicks, round);
    ASSERT_EQ(prompts_.asked.size(), size_t(round));
    EXPECT_EQ(prompts_.asked.back().title, "信息提示");
    EXPECT_EQ(prompts_.asked.back().icon, ui::Icon::Critical);
    EXPECT_EQ(prompts_.asked.back().text,
              "程序出错，刚才的操作没有完成。\nLIKE or GLOB pattern too complex");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.text("Text1"), "正在输入的内容");
  }
}

// A mistake in the program's own tables, wherever it is met and whoever catches it, reaches the
// user as the guard's message; the form and what was typed go on.
TEST_F(ApplicationGuardTest, AMistakeInTheProgramsOwnTablesIsToldAsSuchAndTheFormGoesOn) {
  // Opens a new source over the customer table at each call, so no case inherits a current row or
  // a state left by the one before.
  const auto customers = [] {
    auto list = std::make_shared<db::DataSource>(QString::fromLatin1(data::kMainDb));
    list->open(db::RecordSource{"khb"});
    return list;
  };
  // Each case pairs a mistake with the end of the message it must produce. Column positions count
  // from zero in the code but from one in the message: addNew() with position 40 is told as field
  // 41.
  const struct {
    const char* what;
    std::function<void()> mistake;
    QString said;  // after "程序出错，刚才的操作没有完成。"
  } cases[] = {
      {"a control name the form lacks",
       [] { ui::form<Mistaken>().setText("Text9", "x"); }, "窗体 mistaken 没有名为“Text9”的控件"},
      {"a form built with a control name it lacks", [] { ui::form<MisWired>(); },
       "窗体 miswired 没有名为“Command9”的控件"},
      {"a column the table does not declare", [&] { customers()->field("nosuch"); },
       "数据表 khb 没有字段 nosuch"},
      {"a column position the table does not declare",
       [&] { customers()->addNew({{40, "x"}}); }, "数据表 khb 没有第 41 个字段"},
      {"the same caught by a form as a failed database operation",
       [&] {
         // The catch stands for a form that treats every exception as a failed database operation.
         // reportDatabaseFailure() must still give the guard's message for a mistake in the
         // program, with no other message beside it.
         try {
           customers()->rows(0, 10, QStringList{"gsmc", "nosuch"});
         } catch (const std::exception& e) {
           ui::reportDatabaseFailure("客户管理", e);
         }
       },
       "数据表 khb 没有字段 nosuch"},
      {"a new row given a column its table lacks",
       [] { data::rowFilledByName({"hh", "pm"}, {{"pm", "甲"}, {"sl", 1}}); },
       "新记录的字段 sl 不在字段 hh, pm 之中"},
  };
  Mistaken& f = ui::form<Mistaken>();
  f.showBeside();
  f.setText("Text1", "正在输入的内容");
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    f.mistake = c.mistake;
    QTest::mouseClick(f.ctl<QPushButton>("Command1"), Qt::LeftButton);
    ++round;
    EXPECT_EQ(f.clicks, round);
    // An ASSERT, because back() on an empty list would be undefined; the exact count also shows
    // that no case reports twice.
    ASSERT_EQ(prompts_.asked.size(), size_t(round));
    EXPECT_EQ(prompts_.asked.back().icon, ui::Icon::Critical);
    EXPECT_EQ(prompts_.asked.back().text.toStdString(),
              ("程序出错，刚才的操作没有完成。\n" + c.said).toStdString());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.text("Text1"), "正在输入的内容");
  }
  // A form whose constructor threw must not stay registered as loaded.
  EXPECT_FALSE(ui::isLoaded<MisWired>());
}

}  // namespace

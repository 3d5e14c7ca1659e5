// The application's last guard: an exception an event handler lets through is told in a message
// box, and the program, its windows and what was typed go on.
#include <QPushButton>
#include <QTest>

#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"

namespace {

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

class ApplicationGuardTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    previous_ = ui::setUncaughtErrorHandler({});  // the program's own report
  }
  void TearDown() override {
    ui::setUncaughtErrorHandler(previous_);
    ui::FormHost::unloadAll();
    testing_support::settle();
    AppFolderTest::TearDown();
  }
  ui::ScriptedPrompts prompts_;
  ui::UncaughtErrorHandler previous_;
};

TEST_F(ApplicationGuardTest, AnExceptionFromAHandlerIsToldAndTheFormAndItsTextGoOn) {
  ASSERT_NE(dynamic_cast<ui::Application*>(QCoreApplication::instance()), nullptr);
  Failing& f = ui::form<Failing>();
  f.showBeside();
  f.setText("Text1", "正在输入的内容");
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

}  // namespace

/*
 * Drives the about box through its real form and checks its contents, its painting, the ways to
 * close it and its link. Each modal test hands whenShown a callback first, because the call that
 * opens the box returns only once the callback has closed it. Scripted prompts record what would
 * otherwise reach the user or the desktop.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/about.h"
#include "app/artwork.h"
#include "platform/appfolder.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

class AboutTest : public AppFolderTest {
 protected:
  // Forms go before the base class tears down the application folder they were opened in.
  void TearDown() override {
    ui::FormHost::unloadAll();
    settle();
    AppFolderTest::TearDown();
  }
  // As a fixture member it outlives TearDown, so forms unloading there still meet the scripted
  // prompts.
  ui::ScriptedPrompts prompts;
};

TEST_F(AboutTest, ShowsTitleVersionAndLinkAsRegisteredForm) {
  // Shows that the callback ran; without it, the expectations inside could be skipped unnoticed.
  bool ran = false;
  whenShown<app::About>([&](app::About& f) {
    ran = true;
    EXPECT_EQ(QApplication::activeModalWidget(), &f);
    EXPECT_EQ(f.windowTitle(), "关于青禾云杉账本");
    EXPECT_EQ(f.size(), QSize(400, 233));
    EXPECT_EQ(f.text("lblTitle"), "青禾云杉账本软件");
    EXPECT_TRUE(f.ctl<QLabel>("lblTitle")->font().bold());
    EXPECT_EQ(f.text("lblVersion"), "版本 1.1.0(20190106)");
    EXPECT_EQ(f.text("Label2"), "网站：");
    EXPECT_EQ(f.text("Label5"), "help.html#home");  // the address its click opens
    EXPECT_TRUE(f.ctl<QLabel>("Label5")->font().underline());
    EXPECT_EQ(f.ctl<QLabel>("Image1")->pixmap().size(), QSize(400, 100));
    EXPECT_FALSE(f.ctl<QLabel>("Image2")->pixmap().isNull());
    EXPECT_EQ(f.ctl<QPushButton>("cmdOK")->geometry(), QRect(280, 200, 84, 23));
    f.unload();
  });
  // Opened by its registered name rather than its type, which also proves the registration.
  EXPECT_TRUE(ui::FormRegistry::open("about", true));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(ui::isLoaded<app::About>());
}

TEST_F(AboutTest, TheBannerWholeAndTheGreyRuleAreDrawnAcrossTheBox) {
  app::About& f = ui::form<app::About>();
  f.show();
  // Both pictures are brought to one pixel format so that the comparison below is of colours
  // alone.
  const QImage image = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The banner from edge to edge, none of it cut.
  const QImage banner = app::bannerPicture().toImage().convertToFormat(QImage::Format_RGB32);
  // Stops here if the grab is too narrow, since copying beyond an image's edge yields blank
  // pixels.
  ASSERT_GE(image.width(), banner.width());
  EXPECT_EQ(image.copy(QRect(QPoint(0, 0), banner.size())), banner);
  // The rule runs from (120, 2640) to (5684, 2640) twips: 8 to 379 pixels across, at 176 down.
  int grey = 0;
  for (int x = 8; x < 379; ++x) {
    const QRgb p = image.pixel(x, 176);
    // Adds 1 for a mid-grey pixel: brightness 97 to 175, with red and blue less than 16 apart.
    grey += qGray(p) > 96 && qGray(p) < 176 && std::abs(qRed(p) - qBlue(p)) < 16;
  }
  // The loop looks at 371 pixels (8 to 378), so at least 361 must be grey and at most 10 may
  // differ.
  EXPECT_GT(grey, 360);
}

TEST_F(AboutTest, EnterEscAndOkCloseIt) {
  struct Case {
    const char* how;
    std::function<void(app::About&)> act;
  };
  const std::vector<Case> cases = {
      {"Enter",
       [](app::About& f) {
         // Keys go to the focused control as a user's would, or to the form when nothing has the
         // focus.
         QTest::keyClick(f.focusWidget() ? f.focusWidget() : &f, Qt::Key_Return);
       }},
      {"Esc",
       [](app::About& f) {
         QTest::keyClick(f.focusWidget() ? f.focusWidget() : &f, Qt::Key_Escape);
       }},
      {"Enter on the form", [](app::About& f) { QTest::keyClick(&f, Qt::Key_Enter); }},
      {"Esc on the form", [](app::About& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
      {"确定", [](app::About& f) { f.ctl<QPushButton>("cmdOK")->click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    bool ran = false;
    whenShown<app::About>([&](app::About& f) {
      ran = true;
      c.act(f);
    });
    // A box the keys did not close is closed after a generous while, so the run goes on (and
    // the check below fails): long enough that a busy machine cannot reach it first.
    QTimer::singleShot(30000, [] {
      if (ui::isLoaded<app::About>()) ui::form<app::About>().unload();  // do not hang
    });
    ui::showModal<app::About>();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ui::isLoaded<app::About>());
    settle();
  }
  // None of the five ways of closing may raise a question or message.
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(AboutTest, TheLinkOpensTheHomePageAndTheBoxStays) {
  whenShown<app::About>([&](app::About& f) {
    QTest::mouseClick(f.control("Label5"), Qt::LeftButton);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, ui::ScriptedPrompts::Asked::Url);
    // Built from the application folder's help page plus a fragment, so the expected address
    // follows the test's own folder.
    QUrl home = QUrl::fromLocalFile(platform::appFile("help.html"));
    home.setFragment("home");
    EXPECT_EQ(prompts.asked[0].text, home.toString());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &f);
    f.unload();
  });
  ui::showModal<app::About>();
  // Still one after the box has closed: closing it opens nothing more.
  EXPECT_EQ(prompts.asked.size(), 1u);
}

}  // namespace

// The forms as a user sees them, in the program's own fonts: every caption fits its control,
// every control lies on its form and no two controls stand over one another.
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/about.h"
#include "app/bssz.h"
#include "app/dyjsz.h"
#include "app/mainwindow.h"
#include "app/sjbf.h"
#include "app/sjhf.h"
#include "app/sjqk.h"
#include "app/startup.h"
#include "app/xfsjk.h"
#include "platform/ui/form_names.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/layout_check.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

class LayoutTest : public AppFolderTest {
 protected:
  void TearDown() override {
    ui::FormHost::unloadAll();
    settle();
    AppFolderTest::TearDown();
  }
  ui::ScriptedPrompts prompts_;
};

// Controls that stand over one another on purpose: the highlight bar waits out of sight under
// the plain box until the pointer first reaches the sidebar; a note's title stands 375 twips high
// from 3120, over the top of the customer box at 3480; a looked-up note's "备注：" stands at the
// left edge of the remark lines, the blank half of its colon under their borders.
const QStringList kPlacedOverOneAnother = {"Picture1/Picture2", "Label37/Text3", "Label44/Text36",
                                           "Label44/Text37"};

template <class F>
QStringList check() {
  F& f = ui::form<F>();
  f.show();
  QStringList out = layoutProblems(f);
  f.unload();
  settle();
  return out;
}

TEST_F(LayoutTest, EveryCaptionFitsAndEveryControlLiesOnItsForm) {
  app::setUpLook();
  const std::pair<const char*, std::function<QStringList()>> forms[] = {
      {"bssz", check<app::Bssz>},   {"dyjsz", check<app::Dyjsz>}, {"sjbf", check<app::Sjbf>},
      {"sjhf", check<app::Sjhf>},   {"sjqk", check<app::Sjqk>},   {"xfsjk", check<app::Xfsjk>},
      {"about", check<app::About>},
  };
  for (const auto& [name, run] : forms) {
    const QStringList found = run();
    EXPECT_TRUE(found.isEmpty()) << name << ": " << found.join("; ").toStdString();
  }
}

TEST_F(LayoutTest, EveryLauncherOfTheMainWindowFitsItsCaption) {
  app::setUpLook();
  app::Zbd window;
  for (const app::Launcher& l : app::launchers()) {
    if (!*l.group) continue;  // never shown
    auto* b = window.launcher(l.button);
    ASSERT_NE(b, nullptr);
    EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()) + captionMargin(b), b->width())
        << l.button;
    EXPECT_TRUE(window.centralWidget()->rect().contains(b->geometry())) << l.button;
  }
  window.show();
  expectNoOverlaps(window, kPlacedOverOneAnother);
}

TEST_F(LayoutTest, NoTwoControlsOfAnyTabOfAnyFormOverlap) {
  app::setUpLook();
  app::prepareDataFiles();
  const QStringList names = ui::registeredFormNames();
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(ui::FormRegistry::open(name, false));
    settle();
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* form = qobject_cast<ui::Form*>(w);
      if (!form || !form->isVisible()) continue;
      ++shown;
      expectNoOverlaps(*form, kPlacedOverOneAnother);
      for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
        for (int page = 0; page < tabs->count(); ++page) {
          SCOPED_TRACE(tabs->tabText(page).toStdString());
          tabs->setCurrentIndex(page);
          expectNoOverlaps(*tabs->widget(page), kPlacedOverOneAnother);
        }
      }
    }
    EXPECT_GT(shown, 0) << "nothing shown";
    ui::FormHost::unloadAll();
    settle();
  }
}

// The forms no launcher of the main window opens (the pre-printed delivery note, the half-page
// stock-in note, the two reprints over shdmx, the delivery-note lookups and the recipient picker)
// open by their registered names, each its own window, exposed: on the X screen too, where this
// program also runs.
TEST_F(LayoutTest, TheFormsNoLauncherOpensOpenByTheirNames) {
  app::prepareDataFiles();
  for (const char* name : {"rkddy", "stjyx6", "hdcd2", "hdcda4", "shdcx", "abhcx", "shdcx2", "shdzf",
                           "xzgsmc"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(ui::FormRegistry::has(name));
    ASSERT_TRUE(ui::FormRegistry::open(name, false));
    ui::Form* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* f = qobject_cast<ui::Form*>(w);
      if (f && f->isVisible() && f->objectName() == name) form = f;
    }
    ASSERT_NE(form, nullptr) << "no window of that name is shown";
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form)) << "not exposed";
    EXPECT_TRUE(prompts_.asked.empty()) << prompts_.lastMessage().text.toStdString();
    ui::FormHost::unloadAll();
    settle();
  }
}

}  // namespace

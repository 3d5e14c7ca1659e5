// The forms as a user sees them, in the program's own fonts: every caption fits its control and
// every control lies on its form.
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "app/about.h"
#include "app/bssz.h"
#include "app/dyjsz.h"
#include "app/mainwindow.h"
#include "app/sjbf.h"
#include "app/sjhf.h"
#include "app/sjqk.h"
#include "app/startup.h"
#include "app/xfsjk.h"
#include "platform/ui/prompts.h"
#include "support/form_driver.h"
#include "support/test_support.h"

using namespace testing_support;

namespace {

// What a caption needs beyond its text: a button's frame and margins, a check box's indicator.
int buttonMargin(const QAbstractButton* b) {
  return qobject_cast<const QCheckBox*>(b) ? 22 : 4;
}

QString plain(QString caption) { return caption.remove(QLatin1Char('&')); }

// Whether `label` draws ink outside its own rectangle: drawn again in a rectangle twice as wide
// and high, the text must leave the added part empty.
bool spills(QLabel* label) {
  const QSize size = label->size();
  label->resize(size * 2);
  const QImage image = label->grab().toImage();
  label->resize(size);
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = counts.begin().key();
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it.value() > counts[background]) background = it.key();
  auto ink = [&](QRgb p) {
    return std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
               std::abs(qBlue(p) - qBlue(background)) > 96;
  };
  const qreal ratio = image.width() / qreal(size.width() * 2);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((x >= size.width() * ratio || y >= size.height() * ratio) && ink(image.pixel(x, y)))
        return true;
  return false;
}

// Problems of one form: captions cut off, controls off the form.
QStringList problems(ui::Form& form) {
  QStringList out;
  const QRect client = form.rect();
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || !w->isVisibleTo(&form))
      continue;
    const QString name = w->objectName();
    auto* label = qobject_cast<QLabel*>(w);
    // A picture is cut off at the form's edge by design.
    const bool picture = label && !label->pixmap().isNull();
    const QRect onForm(w->mapTo(&form, QPoint(0, 0)), w->size());
    if (!picture && !client.contains(onForm)) out << name + " lies off the form";
    if (label && !label->text().isEmpty() && (label->alignment() & Qt::AlignTop) &&
        (label->alignment() & Qt::AlignLeft) && spills(label))
      out << name + " is cut off";
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (QFontMetrics(b->font()).horizontalAdvance(plain(b->text())) + buttonMargin(b) >
          b->width())
        out << name + " is too narrow for its caption";
    }
  }
  return out;
}

class LayoutTest : public AppFolderTest {
 protected:
  void TearDown() override {
    ui::FormHost::unloadAll();
    settle();
    AppFolderTest::TearDown();
  }
  ui::ScriptedPrompts prompts_;
};

template <class F>
QStringList check() {
  F& f = ui::form<F>();
  f.show();
  QStringList out = problems(f);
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
    auto* b = window.findChild<QPushButton*>(l.button);
    ASSERT_NE(b, nullptr);
    EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()) + buttonMargin(b), b->width())
        << l.button;
    EXPECT_TRUE(window.centralWidget()->rect().contains(b->geometry())) << l.button;
  }
}

}  // namespace

// The real message boxes as the desktop shows them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/ui/prompts.h"

namespace {

// What the window manager's title bar shows of a window: the frame's width, and the height of
// the bar above the window.
struct Frame {
  int width = 0;
  int titleBar = 0;
};

// The frame the window manager put around a window, as it says on the window itself
// (_NET_FRAME_EXTENTS: left, right, top, bottom); empty while it has put none.
QList<int> frameExtents(WId window) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                        QStringLiteral("_NET_FRAME_EXTENTS")});
  if (!xprop.waitForFinished(5000)) return {};
  const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
  const qsizetype eq = out.indexOf(QLatin1Char('='));
  if (eq < 0) return {};
  QList<int> sides;
  for (const QString& side : out.mid(eq + 1).split(QLatin1Char(','))) sides << side.trimmed().toInt();
  return sides.size() == 4 ? sides : QList<int>{};
}

// Shows the message through the real prompts and measures the box's frame once the window
// manager has put it on (within a generous deadline), then closes the box.
Frame shownFrame(const QString& text, const QString& title, ui::Icon icon, ui::Buttons buttons) {
  Frame frame;
  QDeadlineTimer deadline(10000);
  std::function<void()> measure = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    const QList<int> sides = box && box->isVisible() ? frameExtents(box->winId()) : QList<int>{};
    if (sides.isEmpty() && !deadline.hasExpired()) {
      QTimer::singleShot(10, qApp, measure);
      return;
    }
    if (!box) return;
    if (!sides.isEmpty()) frame = {sides[0] + box->width() + sides[1], sides[2]};
    box->done(QMessageBox::Ok);
  };
  QTimer::singleShot(0, qApp, measure);
  ui::QtPrompts().message(text, title, icon, buttons, ui::Answer::Ok);
  return frame;
}

// On the X platform, under a window manager (openbox, whose title font is a bold 8-point sans):
// a box whose text is short still shows its whole title. The window manager draws that font
// somewhat larger than Qt measures it (a quarter is allowed), and keeps the title centred on the
// bar: as much room on the side of the window's icon as its three buttons take on the other, each
// about as wide as the bar is high.
TEST(MessageBoxTest, AShortMessageLeavesRoomForItsWholeTitleOnTheXScreen) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "runs on the X platform";
  QFont titleFont(QStringLiteral("sans"));
  titleFont.setPointSize(8);
  titleFont.setBold(true);
  const QFontMetrics title(titleFont);
  struct Case {
    const char* text;
    const char* title;
    ui::Icon icon;
    ui::Buttons buttons;
  };
  const Case cases[] = {
      {"好", "信息提示", ui::Icon::Information, ui::Buttons::Ok},
      {"好", "松石账房", ui::Icon::None, ui::Buttons::Ok},
      {"请选择保存位置", "信息提示", ui::Icon::Information, ui::Buttons::Ok},
      {"删除？", "松石账房", ui::Icon::Question, ui::Buttons::YesNo},
      {"已完成", "数据库操作失败，未做任何更改", ui::Icon::Critical, ui::Buttons::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const Frame frame = shownFrame(QString::fromUtf8(c.text), QString::fromUtf8(c.title), c.icon, c.buttons);
    ASSERT_GT(frame.titleBar, 0) << "the window manager put no frame on the box";
    const int needed = title.horizontalAdvance(QString::fromUtf8(c.title)) * 5 / 4 + 7 * frame.titleBar;
    EXPECT_GE(frame.width, needed);
  }
}

// Asks the window to close as the close box on its title bar does (at the end of the file).
void askToClose(WId window);

// A question whose answer changes the books is answered only by a press of 是 or 否: keys that
// come in its first second (typed ahead), and Enter, Space, Esc or the close box at any time,
// leave it up; its letter, alone or with Alt, then answers it.
TEST(MessageBoxTest, AGuardedQuestionTakesOnlyAPressOfItsButtons) {
  struct Key {
    int atMs;  // after the question was asked
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  };
  const Key stray[] = {{150, Qt::Key_Return}, {200, Qt::Key_Y}, {250, Qt::Key_N},
                       {300, Qt::Key_Y, Qt::AltModifier}, {1600, Qt::Key_Return}, {1650, Qt::Key_Enter},
                       {1700, Qt::Key_Space}, {1750, Qt::Key_Escape}};
  struct Case {
    const char* what;
    Key press;  // after the stray keys; sent again every half second until the box goes
    ui::Answer answer;
  };
  const Case cases[] = {
      {"N", {2000, Qt::Key_N}, ui::Answer::No},
      {"Y", {2000, Qt::Key_Y}, ui::Answer::Yes},
      {"Alt+Y", {2000, Qt::Key_Y, Qt::AltModifier}, ui::Answer::Yes},
  };
  const auto send = [](QWidget* box, const Key& k) {
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, k.key, k.modifiers);
  };
  const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList answeredBy;  // the stray keys after which the box was gone
    QObject thisCase;        // its timers go with it
    for (const Key& k : stray) {
      QTimer::singleShot(k.atMs, &thisCase, [&, k] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
          answeredBy << QStringLiteral("what came before the key at %1 ms").arg(k.atMs);
          return;
        }
        send(box, k);
        if (QApplication::activeModalWidget() != box || !box->isVisible()) {
          answeredBy << QStringLiteral("the key at %1 ms").arg(k.atMs);
        }
        // On the X screen, the close box too (the window manager's request to close it).
        if (onX && k.key == Qt::Key_Space) askToClose(box->winId());
      });
    }
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, &thisCase, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) send(box, c.press);
    });
    QTimer::singleShot(c.press.atMs, &thisCase, [&press] { press.start(500); });
    const ui::Answer answer = ui::QtPrompts().message("送货单 №1打印出来了吗？", "打印结果不明", ui::Icon::Question,
                                                      ui::Buttons::GuardedYesNo, ui::Answer::Yes);
    press.stop();
    EXPECT_TRUE(answeredBy.isEmpty()) << "answered by " << answeredBy.join(", ").toStdString();
    EXPECT_EQ(answer, c.answer);
  }
}

}  // namespace

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

void askToClose(WId window) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  XCloseDisplay(d);
}

}  // namespace

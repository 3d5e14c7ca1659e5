// The real message boxes as the desktop shows them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include "platform/ui/prompts.h"
#include "support/at_the_question.h"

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

// A question is answered by what a wrong answer costs. Keys that come in its first second on screen
// (typed ahead) answer no kind. After it, a routine question takes Enter as its default (是)
// and Esc as 否; a guarded one stays up through Enter, Space, Esc, a letter alone and (on the X
// screen) the close box, and only Alt with the letter of 是 or 否, or a click on one, answers it.
// A delete's 确定 / 取消 takes Enter, Space, Esc and the close box as 取消 (its default, whatever the
// caller names); Tab, the arrows, letters and Alt with a letter never reach 确定, which only a click
// answers.
// On the X screen every key and click is a real one, through the X server.
TEST(MessageBoxTest, AQuestionTakesTheKeysItsKindTakes) {
  using testing_support::AtTheQuestion;
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  };
  const std::vector<Key> early = {{Qt::Key_Return}, {Qt::Key_Y}, {Qt::Key_N}, {Qt::Key_Escape},
                                  {Qt::Key_Y, Qt::AltModifier}, {Qt::Key_N, Qt::AltModifier}};
  const std::vector<Key> notGuardedAnswers = {{Qt::Key_Return}, {Qt::Key_Enter}, {Qt::Key_Space}, {Qt::Key_Escape},
                                              {Qt::Key_Y},      {Qt::Key_N}};
  const std::vector<Key> neverDeletes = {{Qt::Key_Tab},  {Qt::Key_Right}, {Qt::Key_Left},
                                         {Qt::Key_Tab},  {Qt::Key_Y},     {Qt::Key_O},
                                         {Qt::Key_D},    {Qt::Key_Y, Qt::AltModifier},
                                         {Qt::Key_O, Qt::AltModifier}, {Qt::Key_D, Qt::AltModifier}};
  // How the question is answered in the end.
  enum class By { Key, Click, CloseBox };
  struct Case {
    const char* what;
    ui::Buttons buttons;
    ui::Answer byDefault;
    std::vector<Key> strayAfterFirstSecond;  // keys that must leave the box up
    bool strayCloseBox;                      // and the close box after them
    By by;
    std::optional<Key> press;  // By::Key
    ui::Answer answer;         // By::Click: the button clicked; the answer expected
  };
  const Case cases[] = {
      {"routine, Enter", ui::Buttons::RoutineYesNo, ui::Answer::Yes, {}, false, By::Key, Key{Qt::Key_Return},
       ui::Answer::Yes},
      {"routine, Esc", ui::Buttons::RoutineYesNo, ui::Answer::Yes, {}, false, By::Key, Key{Qt::Key_Escape},
       ui::Answer::No},
      {"guarded, Alt+Y", ui::Buttons::GuardedYesNo, ui::Answer::Yes, notGuardedAnswers, true, By::Key,
       Key{Qt::Key_Y, Qt::AltModifier}, ui::Answer::Yes},
      {"guarded, Alt+N", ui::Buttons::GuardedYesNo, ui::Answer::Yes, notGuardedAnswers, true, By::Key,
       Key{Qt::Key_N, Qt::AltModifier}, ui::Answer::No},
      {"guarded, a click on 否", ui::Buttons::GuardedYesNo, ui::Answer::Yes, notGuardedAnswers, true, By::Click,
       std::nullopt, ui::Answer::No},
      {"delete, Enter", ui::Buttons::DeleteOkCancel, ui::Answer::Ok, neverDeletes, false, By::Key,
       Key{Qt::Key_Return}, ui::Answer::Cancel},
      {"delete, Space", ui::Buttons::DeleteOkCancel, ui::Answer::Cancel, neverDeletes, false, By::Key,
       Key{Qt::Key_Space}, ui::Answer::Cancel},
      {"delete, Esc", ui::Buttons::DeleteOkCancel, ui::Answer::Cancel, neverDeletes, false, By::Key,
       Key{Qt::Key_Escape}, ui::Answer::Cancel},
      {"delete, the close box", ui::Buttons::DeleteOkCancel, ui::Answer::Cancel, neverDeletes, false, By::CloseBox,
       std::nullopt, ui::Answer::Cancel},
      {"delete, a click on 确定", ui::Buttons::DeleteOkCancel, ui::Answer::Cancel, neverDeletes, false, By::Click,
       std::nullopt, ui::Answer::Ok},
  };
  const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
  for (const Case& c : cases) {
    if (c.by == By::CloseBox && !onX) continue;  // the close box is the window manager's
    SCOPED_TRACE(c.what);
    std::vector<AtTheQuestion::Step> steps;
    int at = 100;
    for (const Key& k : early) {
      steps.push_back({at, QStringLiteral("a key at %1 ms").arg(at),
                       [k](QWidget*) { testing_support::typeKey(k.key, k.modifiers); }});
      at += 100;
    }
    if (c.buttons != ui::Buttons::RoutineYesNo) {
      // The close box in the first second, too.
      steps.push_back({at, QStringLiteral("the close box at %1 ms").arg(at),
                       [](QWidget* box) { testing_support::askToClose(box); }});
    }
    at = 1300;
    for (const Key& k : c.strayAfterFirstSecond) {
      steps.push_back({at, QStringLiteral("a key at %1 ms").arg(at),
                       [k](QWidget*) { testing_support::typeKey(k.key, k.modifiers); }});
      at += 100;
    }
    if (c.strayCloseBox) {
      steps.push_back({at, QStringLiteral("the close box at %1 ms").arg(at),
                       [](QWidget* box) { testing_support::askToClose(box); }});
      at += 100;
    }
    AtTheQuestion user(steps);
    user.thenUntilGone({at + 200, QStringLiteral("the answer"), [&c](QWidget* box) {
                          auto* b = qobject_cast<QMessageBox*>(box);
                          switch (c.by) {
                            case By::Key: testing_support::typeKey(c.press->key, c.press->modifiers); break;
                            case By::CloseBox: testing_support::askToClose(box); break;
                            case By::Click:
                              if (b) {
                                testing_support::clickOn(b->button(c.answer == ui::Answer::Yes ? QMessageBox::Yes
                                                                   : c.answer == ui::Answer::No ? QMessageBox::No
                                                                                                : QMessageBox::Ok));
                              }
                              break;
                          }
                        }});
    const ui::Answer answer =
        ui::QtPrompts().message("送货单 №1打印出来了吗？", "打印结果不明", ui::Icon::Question, c.buttons, c.byDefault);
    EXPECT_TRUE(user.came());
    EXPECT_FALSE(user.outlasted());
    EXPECT_TRUE(user.goneBefore.isEmpty()) << "answered before " << user.goneBefore.join(", ").toStdString();
    EXPECT_EQ(answer, c.answer);
  }
}

// A message taller than the screen (a question naming a customer pasted by mistake, 17,000
// characters long, or thousands of lines): the box with its frame stays within the screen's
// available area, its whole text shown in a scrolling area, and its buttons on the screen, where
// a click (on the X screen a real one, through the X server) answers it. A short message shows
// as before, in the box's label.
TEST(MessageBoxTest, AMessageTallerThanTheScreenKeepsTheBoxAndItsButtonsOnIt) {
  using testing_support::AtTheQuestion;
  const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
  QStringList lines;
  for (int k = 1; k <= 2000; ++k) lines << QStringLiteral("第%1行：A01 螺丝").arg(k);
  const struct {
    const char* what;
    QString text;
    bool scrolls;
  } cases[] = {
      {"a customer of 17,000 characters",
       QStringLiteral("上次程序结束时送货单 №36正在打印，问不到打印服务它是否打印出来了，请看打印机是否打印出了它。\n客户：") +
           QString(17000, u'张') + QStringLiteral("\n1. A01 螺丝 数量 4个\n送货单 №36打印出来了吗？"),
       true},
      {"2,000 lines", lines.join(QLatin1Char('\n')), true},
      {"a short question", QStringLiteral("送货单 №36打印出来了吗？"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QRect frame, available;
    std::vector<QRect> buttons;
    QString scrolled;
    bool labelShown = false;
    AtTheQuestion user({{500, QStringLiteral("the measure"), [&](QWidget* box) {
                           QDeadlineTimer deadline(10000);
                           QList<int> sides{0, 0, 0, 0};
                           while (onX && (sides = frameExtents(box->winId())).isEmpty() && !deadline.hasExpired()) {
                             QTest::qWait(20);
                           }
                           if (sides.isEmpty()) return;
                           QTest::qWait(onX ? 300 : 0);  // placed by the window manager
                           frame = box->geometry().adjusted(-sides[0], -sides[2], sides[1], sides[3]);
                           available = box->screen()->availableGeometry();
                           for (QAbstractButton* b : qobject_cast<QMessageBox*>(box)->buttons()) {
                             buttons.emplace_back(b->mapToGlobal(QPoint(0, 0)), b->size());
                           }
                           if (auto* text = box->findChild<QPlainTextEdit*>()) scrolled = text->toPlainText();
                           auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                           labelShown = label && label->isVisible();
                         }}});
    user.thenUntilGone({1300, QStringLiteral("the answer"), [](QWidget* box) {
                          testing_support::clickOn(qobject_cast<QMessageBox*>(box)->button(QMessageBox::No));
                        }});
    const ui::Answer answer =
        ui::QtPrompts().message(c.text, "打印结果不明", ui::Icon::Question, ui::Buttons::GuardedYesNo, ui::Answer::No);
    EXPECT_TRUE(user.came());
    EXPECT_FALSE(user.outlasted()) << "a click on 否 did not answer it";
    EXPECT_EQ(answer, ui::Answer::No);
    ASSERT_FALSE(frame.isNull()) << "the window manager put no frame on the box";
    EXPECT_TRUE(available.contains(frame)) << "the box's frame " << frame.x() << "," << frame.y() << " "
                                           << frame.width() << "x" << frame.height() << " beyond the screen's "
                                           << available.width() << "x" << available.height();
    ASSERT_EQ(buttons.size(), 2u);
    for (const QRect& b : buttons) EXPECT_TRUE(available.contains(b)) << "a button off the screen";
    EXPECT_EQ(scrolled, c.scrolls ? c.text : QString());
    EXPECT_EQ(labelShown, !c.scrolls);
  }
}

}  // namespace

/*
 * Presses keys, clicks and closes windows as a user would, and plays a timed list of such steps
 * against a message box. A 10 ms timer, which also fires inside the box's own event loop, drives
 * look(): it finds the box, starts the clock and hands over to next(), which runs the steps that
 * are due. The input helpers choose their route on every call: X events under xcb, QTest events
 * otherwise.
 */
#include "support/at_the_question.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testing_support {
namespace {

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Below, where Xlib's macros clash with nothing.
void xKey(Qt::Key key, bool alt, bool shift);
void xClick(QPoint at);
void xClose(WId window);

}  // namespace

void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  if (onX()) {
    xKey(key, modifiers.testFlag(Qt::AltModifier), modifiers.testFlag(Qt::ShiftModifier));
    return;
  }
  QWidget* window = QApplication::activeModalWidget();
  if (!window) window = QApplication::activeWindow();
  // With no active window the key is dropped without a report.
  if (!window) return;
  QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
}

void clickOn(QWidget* widget) {
  if (!widget) return;
  if (onX()) {
    xClick(widget->mapToGlobal(widget->rect().center()));
    return;
  }
  QTest::mouseClick(widget, Qt::LeftButton);
}

void askToClose(QWidget* window) {
  if (window && onX()) xClose(window->winId());
}

AtTheQuestion::AtTheQuestion(std::vector<Step> steps) : steps_(std::move(steps)) {
  connect(&looking_, &QTimer::timeout, this, [this] { look(); });
  looking_.start(10);
}

void AtTheQuestion::thenUntilGone(Step last) { last_ = std::move(last); }

void AtTheQuestion::look() {
  if (!box_) {
    // The box: the active modal window, a message box, on screen. Its time counts from there, as
    // the box's own does (the window manager may give it the keyboard a moment later: keys meanwhile
    // go to no window of the program).
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
    box_ = box;
    came_ = true;
    shown_.start();
  }
  next();
}

void AtTheQuestion::next() {
  while (at_ < steps_.size() && shown_.elapsed() >= steps_[at_].atMs) {
    // at_ moves on before the step acts: an act that opens an event loop of its own lets the timer
    // re-enter here, and the same step must not run twice. With steps at 100, 300 and 500 and 320
    // ms elapsed, the first two run now and the third waits.
    const Step& step = steps_[at_++];
    if (!box_ || !box_->isVisible()) {
      if (step.boxStays) goneBefore << step.what;
      continue;
    }
    step.act(box_);
  }
  if (at_ < steps_.size()) return;
  if (!last_ || !box_ || !box_->isVisible()) {
    looking_.stop();
    return;
  }
  if (shown_.elapsed() >= kGiveUpMs) {
    outlasted_ = true;
    looking_.stop();
    if (auto* box = qobject_cast<QMessageBox*>(box_.data())) {
      if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
      else if (QAbstractButton* cancel = box->button(QMessageBox::Cancel)) cancel->click();
    }
    return;
  }
  if (shown_.elapsed() < last_->atMs) return;
  last_->act(box_);
  // Counted from the end of the act, not from the planned time: an act that ends at 1004 ms is
  // repeated from 1504 ms.
  last_->atMs = int(shown_.elapsed()) + 500;
}

}  // namespace testing_support

// Last: Xlib's macros would clash with the names above.
#include "support/x_user.h"

namespace testing_support {
namespace {

XUser& xUser() {
  static XUser user;
  return user;
}

// Letters give the lower-case keysym, as Shift travels separately: Key_C is XK_a + 2. A key not
// listed gives 0, and xKey then sends nothing.
unsigned long keysymOf(Qt::Key key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return XK_a + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return XK_0 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Right: return XK_Right;
    default: return 0;
  }
}

void xKey(Qt::Key key, bool alt, bool shift) {
  if (const unsigned long keysym = keysymOf(key)) xUser().key(keysym, shift, false, alt);
}

void xClick(QPoint at) { xUser().click(at); }

// Uses a connection of its own; closing it flushes the queued event to the server.
void xClose(WId window) {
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
}  // namespace testing_support

#pragma once
// A user at a question (a message box of the program's own, modal in its event loop), for the
// tests of which keys answer it. Keys and clicks are a user's: on the X screen real input events
// through the X server (XTest: the key to whichever window has the X focus, as a clerk's typing
// goes), elsewhere Qt's events to the focused widget of the active window.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QElapsedTimer>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace testing_support {

// A key pressed and let go, with Alt or Shift held where asked.
void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A click in the middle of a widget.
void clickOn(QWidget* widget);
// The window manager's request to close a window (the close box on its title bar); on the X
// screen only, elsewhere nothing.
void askToClose(QWidget* window);

// Runs steps at a question about to be asked. Made before the question is asked; it waits until a
// message box is the active modal window and on screen (exposed, when the box's own second starts),
// then runs each step `atMs` after that moment (in order; a step late on a busy machine runs as soon as it can). A step that expects
// the box to stay up and finds it gone is named in `goneBefore`.
class AtTheQuestion : public QObject {
 public:
  struct Step {
    int atMs;
    QString what;  // named in goneBefore
    std::function<void(QWidget* box)> act;
    bool boxStays = true;  // the box must still be up when the step comes
  };
  explicit AtTheQuestion(std::vector<Step> steps);
  // A last step, at its time and then every half second for as long as the box stays up (a press
  // that may come while a busy machine still counts the box's first second).
  void thenUntilGone(Step last);
  QStringList goneBefore;
  // Whether the box came at all.
  bool came() const { return came_; }
  // Whether the box was still up kGiveUpMs after it came, with the last step repeated meanwhile:
  // then its 否 (or 取消) is clicked by the program's own hand, so that the test goes on (and fails).
  bool outlasted() const { return outlasted_; }
  static constexpr int kGiveUpMs = 15000;

 private:
  void look();
  void next();
  std::vector<Step> steps_;
  std::optional<Step> last_;
  size_t at_ = 0;
  QPointer<QWidget> box_;
  QTimer looking_;
  QElapsedTimer shown_;
  bool came_ = false;
  bool outlasted_ = false;
};

}  // namespace testing_support

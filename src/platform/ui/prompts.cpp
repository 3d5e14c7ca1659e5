#include "platform/ui/prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/filechooser.h"

namespace ui {
namespace {

Prompts* installed = nullptr;

QMessageBox::StandardButton toQt(Answer a) {
  switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

// The window a dialog stands over: the active window while it is on screen (one already hidden,
// a picker just closed say, may be on its way out), otherwise none.
QWidget* dialogParent() {
  QWidget* active = QApplication::activeWindow();
  return active && active->isVisible() ? active : nullptr;
}

// A dialog lives on the heap and is watched while it runs: a deletion of its parent that was
// pending may be carried out by the dialog's own event loop, and takes the dialog with it (one on
// the stack would then be freed twice, which ends the program). It is deleted when done.
template <class Dialog>
class RunningDialog {
 public:
  template <class... Args>
  explicit RunningDialog(Args&&... args) : dialog_(new Dialog(std::forward<Args>(args)...)) {}
  ~RunningDialog() { delete dialog_.data(); }
  RunningDialog(const RunningDialog&) = delete;
  RunningDialog& operator=(const RunningDialog&) = delete;
  Dialog* operator->() const { return dialog_.data(); }
  Dialog* get() const { return dialog_.data(); }
  // The dialog's result; nullopt when it went with its parent meanwhile.
  std::optional<int> exec() {
    const int result = dialog_->exec();
    if (!dialog_) return std::nullopt;
    return result;
  }

 private:
  QPointer<Dialog> dialog_;
};

// The width a window needs for its whole title on a desktop's title bar. The window manager
// draws the title in a font of its own, which Qt does not know: it is taken as the window's font
// in bold and a quarter larger. Beside the title the bar holds the window's icon on one side and
// its buttons (minimise, maximise, close) on the other, each about a line and a third of that font
// wide; a bar that keeps its title centred keeps the buttons' room on both sides.
int titleBarWidth(const QWidget& window, const QString& title) {
  QFont font = window.font();
  font.setBold(true);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.25);
  else font.setPixelSize(font.pixelSize() * 5 / 4);
  const QFontMetrics metrics(font);
  const int buttons = 3 * metrics.height() * 4 / 3;
  return metrics.horizontalAdvance(title) + 2 * buttons;
}

// Makes a message box at least as wide as its title needs, so a short text does not leave the
// title cut. The box sizes itself from its layout whenever it is shown or changed, so the room
// is kept as the least width of its row of buttons, which spans the box; never wider than the
// screen.
void giveRoomForTitle(QMessageBox& box) {
  auto* buttons = box.findChild<QDialogButtonBox*>();
  if (!buttons || !box.layout()) return;
  int width = titleBarWidth(box, box.windowTitle());
  if (const QScreen* screen = box.screen()) width = std::min(width, screen->availableGeometry().width());
  const QMargins layout = box.layout()->contentsMargins();
  const QMargins frame = box.contentsMargins();
  buttons->setMinimumWidth(width - layout.left() - layout.right() - frame.left() - frame.right());
}

// The frame the window manager puts around a window, which Qt learns only once the window is on
// the screen: another window's of the program where one has one, and at least a title bar (two
// lines of the box's font) above and a thin border on the other sides.
QMargins frameAllowance(const QWidget& box) {
  QMargins frame(4, 2 * box.fontMetrics().height(), 4, 4);
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &box || !w->isVisible()) continue;
    const QRect outer = w->frameGeometry(), inner = w->geometry();
    if (outer == inner) continue;
    frame = QMargins(std::max(frame.left(), inner.left() - outer.left()), std::max(frame.top(), inner.top() - outer.top()),
                     std::max(frame.right(), outer.right() - inner.right()),
                     std::max(frame.bottom(), outer.bottom() - inner.bottom()));
    break;
  }
  return frame;
}

// A message box that fits the screen. The box sizes itself to its text as it shows; where that
// makes it, with the window manager's frame, taller or wider than the screen's available area (a
// message naming a text pasted by mistake, thousands of characters long), the text is shown in a
// scrolling area in the label's place, as large as leaves the box on the screen, and the box is
// placed again: its buttons stay on the screen.
class ScreenBoundMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);
    if (fitToScreen()) adjustPosition(parentWidget());
  }

 private:
  bool fitToScreen() {
    const QScreen* screen = this->screen();
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!screen || !label || !grid || label->isHidden()) return false;
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameAllowance(*this);
    const int tallBy = height() + frame.top() + frame.bottom() - available.height();
    const int wideBy = width() + frame.left() + frame.right() - available.width();
    if (tallBy <= 0 && wideBy <= 0) return false;
    // The label at its place for the box's size (the layout was last laid out before the box took
    // it).
    grid->invalidate();
    grid->activate();
    const QSize whole = label->size();
    const int least = 3 * label->fontMetrics().lineSpacing();
    const QSize shown(std::max(whole.width() - std::max(wideBy, 0), least),
                      std::max(whole.height() - std::max(tallBy, 0), least));
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("scrolled_message_text"));
    text->setPlainText(label->text());
    text->setReadOnly(true);
    text->setFont(label->font());
    text->setFrameShape(QFrame::NoFrame);
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keys answer the box as before: the text takes no focus (the wheel and the bar scroll it).
    text->setFocusPolicy(Qt::NoFocus);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    text->setPalette(palette);
    text->setFixedSize(shown);
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    label->hide();
    grid->addWidget(text, row, column, rows, columns);
    text->show();  // a child made as its window shows is not shown with it
    setFixedSize(size() - (whole - shown));
    return true;
  }
};

// Keeps the keys typed ahead from answering a question (Buttons::RoutineYesNo, GuardedYesNo,
// DeleteOkCancel). While the box is up it drops, application-wide (the box is modal), every key
// until the box has been on screen for kQuestionDeafMs, keys queued while it was not yet on
// screen among them. A routine question then takes the keys as any message box does. A guarded
// one goes on dropping every key pressed without Alt (Enter, Space, Esc, a letter alone) and any
// closing of the box other than a button's: only a click, or Alt with the letter of 是(&Y) or
// 否(&N), answers it. Its buttons are no default and take no focus, so that nothing is left to a
// key that slips through. A delete's 确定 (`harmful`) is no default and takes no focus either, and
// has no letter: the keys and the close box, once the first second is over, reach only 取消.
class KeysTypedAhead : public QObject {
 public:
  KeysTypedAhead(QMessageBox& box, bool guarded, QAbstractButton* harmful = nullptr) : box_(box), guarded_(guarded) {
    for (QAbstractButton* b : box_.buttons()) {
      if (!guarded_ && b != harmful) continue;
      if (auto* push = qobject_cast<QPushButton*>(b)) {
        push->setAutoDefault(false);
        push->setDefault(false);
      }
      b->setFocusPolicy(Qt::NoFocus);
    }
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show:
        // Shown; once the desktop puts it on screen (exposed), the second counts from then.
        if (watched == &box_ && !shown_.isValid()) shown_.start();
        return false;
      case QEvent::Expose:
        if (!exposed_ && box_.windowHandle() && watched == box_.windowHandle() && box_.windowHandle()->isExposed()) {
          exposed_ = true;
          shown_.start();
        }
        return false;
      case QEvent::Close:
        // The close box (the desktop's, spontaneous); a button's answer closes the box too.
        if (watched != &box_ || !e->spontaneous() || !(guarded_ || deaf())) return false;
        e->ignore();
        return true;
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (!deaf() && (!guarded_ || key->modifiers().testFlag(Qt::AltModifier))) return false;
        // Dropped: an override taken here keeps the key from any shortcut too.
        e->accept();
        return true;
      }
      case QEvent::Shortcut:
        return deaf();
      default:
        return false;
    }
  }

 private:
  bool deaf() const { return !shown_.isValid() || shown_.elapsed() < kQuestionDeafMs; }

  QMessageBox& box_;
  const bool guarded_;
  QElapsedTimer shown_;  // since the box was shown, or came on screen
  bool exposed_ = false;
};

}  // namespace

Prompts& prompts() {
  static QtPrompts real;
  return installed ? *installed : real;
}

void setPrompts(Prompts* p) { installed = p; }

namespace {
QString& chosenFolder() {
  static QString folder;
  return folder;
}
}  // namespace

QString dialogFolder() { return !chosenFolder().isEmpty() ? chosenFolder() : QDir::currentPath(); }

void setDialogFolder(const QString& folder) { chosenFolder() = folder; }

QString homeExpanded(const QString& typed) {
  if (typed == QLatin1String("~")) return QDir::homePath();
  if (typed.startsWith(QLatin1String("~/"))) return QDir::homePath() + typed.mid(1);
  return typed;
}

QString typedPath(const QString& typed) {
  const QString path = homeExpanded(typed);
  if (path.isEmpty() || QDir::isAbsolutePath(path)) return path;
  return QDir::cleanPath(QDir(dialogFolder()).filePath(path));
}

// ---- the real prompts ------------------------------------------------------------------

Answer QtPrompts::message(const QString& text, const QString& title, Icon icon, Buttons buttons,
                          Answer defaultButton) {
  RunningDialog<ScreenBoundMessageBox> box(dialogParent());
  box->setWindowTitle(title);
  box->setText(text);
  switch (icon) {
    case Icon::None: box->setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box->setIcon(QMessageBox::Information); break;
    case Icon::Warning: box->setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box->setIcon(QMessageBox::Critical); break;
    case Icon::Question: box->setIcon(QMessageBox::Question); break;
  }
  QMessageBox::StandardButtons set;
  switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::OkCancel:
    case Buttons::DeleteOkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::RoutineYesNo:
    case Buttons::GuardedYesNo: set = QMessageBox::Yes | QMessageBox::No; break;
  }
  box->setStandardButtons(set);
  const bool guarded = buttons == Buttons::GuardedYesNo;
  const bool deletes = buttons == Buttons::DeleteOkCancel;
  const bool question = guarded || deletes || buttons == Buttons::RoutineYesNo;
  // A delete's default is the answer that changes nothing, whatever the caller names.
  if (deletes) defaultButton = Answer::Cancel;
  if (!guarded) box->setDefaultButton(toQt(defaultButton));
  if (buttons == Buttons::RoutineYesNo) box->setEscapeButton(QMessageBox::No);
  if (deletes) box->setEscapeButton(QMessageBox::Cancel);
  if (box->button(QMessageBox::Yes)) box->button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
  if (box->button(QMessageBox::No)) box->button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
  if (box->button(QMessageBox::Ok)) box->button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  if (box->button(QMessageBox::Cancel)) box->button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
  giveRoomForTitle(*box.get());
  std::optional<KeysTypedAhead> typedAhead;
  if (question) typedAhead.emplace(*box.get(), guarded, deletes ? box->button(QMessageBox::Ok) : nullptr);
  // The default takes the focus as the box shows.
  if (deletes) box->button(QMessageBox::Cancel)->setFocus();
  const int pressed = box.exec().value_or(-1);
  typedAhead.reset();
  switch (pressed) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Ok: return Answer::Ok;
    default:
      // Closed by Esc or the close box, or gone with its window: the escape button's answer.
      // A guarded question gone with its window was answered by nobody: nothing changes.
      if (buttons == Buttons::YesNo || buttons == Buttons::RoutineYesNo || buttons == Buttons::GuardedYesNo)
        return Answer::No;
      return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
  }
}

QString QtPrompts::openFileName(const QString& title, const QString& filter, const QString& startPath) {
  return chooseFile(dialogParent(), false, title, filter, startPath);
}

QString QtPrompts::saveFileName(const QString& title, const QString& filter, const QString& startPath) {
  return chooseFile(dialogParent(), true, title, filter, startPath);
}

bool QtPrompts::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool QtPrompts::startCalculator() {
  struct Calc {
    const char* program;
    QStringList args;
  };
  // The desktop's calculator, asked to start minimised where it knows how.
  const Calc calculators[] = {{"gnome-calculator", {}},
                              {"mate-calc", {}},
                              {"kcalc", {}},
                              {"galculator", {}},
                              {"xcalc", {QStringLiteral("-iconic")}}};
  for (const Calc& c : calculators) {
    QString path = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
    if (path.isEmpty()) continue;
    if (QProcess::startDetached(path, c.args)) return true;
  }
  return false;
}

// ---- the scripted prompts --------------------------------------------------------------

ScriptedPrompts::ScriptedPrompts() { setPrompts(this); }
ScriptedPrompts::~ScriptedPrompts() {
  if (installed == this) setPrompts(nullptr);
}

std::vector<QString> ScriptedPrompts::messages() const {
  std::vector<QString> out;
  for (const Asked& a : asked)
    if (a.kind == Asked::Message) out.push_back(a.text);
  return out;
}

ScriptedPrompts::Asked ScriptedPrompts::lastMessage() const {
  for (auto it = asked.rbegin(); it != asked.rend(); ++it)
    if (it->kind == Asked::Message) return *it;
  return Asked{Asked::Message, {}, {}, Icon::None, Buttons::Ok, Answer::Ok};
}

Answer ScriptedPrompts::message(const QString& text, const QString& title, Icon icon, Buttons buttons,
                                Answer defaultButton) {
  asked.push_back({Asked::Message, text, title, icon, buttons, defaultButton});
  if (answers.empty()) return defaultButton;
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

QString ScriptedPrompts::openFileName(const QString& title, const QString& filter, const QString&) {
  asked.push_back({Asked::OpenFile, title, filter});
  if (fileNames.empty()) return QString();
  QString f = fileNames.front();
  fileNames.pop_front();
  if (QDir::isAbsolutePath(f)) setDialogFolder(QFileInfo(f).absolutePath());
  return f;
}

QString ScriptedPrompts::saveFileName(const QString& title, const QString& filter, const QString&) {
  asked.push_back({Asked::SaveFile, title, filter});
  if (fileNames.empty()) return QString();
  QString f = fileNames.front();
  fileNames.pop_front();
  if (QDir::isAbsolutePath(f)) setDialogFolder(QFileInfo(f).absolutePath());
  return f;
}

bool ScriptedPrompts::openUrl(const QUrl& url) {
  asked.push_back({Asked::Url, url.toString(), {}});
  return browserAvailable;
}

bool ScriptedPrompts::startCalculator() {
  asked.push_back({Asked::Calculator, {}, {}});
  return calculatorAvailable;
}

QString damageAdvice() {
  return QStringLiteral("请用“数据恢复”恢复最近的备份。");
}

namespace {

// The reason of a failure (a damaged file says so itself), and for a damaged file the way out
// of it.
QString failureDetails(const std::exception& error) {
  QString text = QString::fromUtf8(error.what());
  const auto* dbError = dynamic_cast<const db::DbError*>(&error);
  if (dbError && dbError->isDamage()) text += QStringLiteral("\n") + damageAdvice();
  return text;
}

}  // namespace

void reportDatabaseFailure(const QString& title, const std::exception& error) {
  if (reportIfProgramError(error)) return;
  inform(QStringLiteral("数据库操作失败：\n%1").arg(failureDetails(error)), title, Icon::Critical);
}

void reportDatabaseFailureUnchanged(const QString& title, const std::exception& error) {
  if (reportIfProgramError(error)) return;
  inform(QStringLiteral("数据库操作失败，未做任何更改。\n") + failureDetails(error), title,
         Icon::Critical);
}

}  // namespace ui

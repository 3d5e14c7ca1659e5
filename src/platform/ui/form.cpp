#include "platform/ui/form.h"
#include "platform/ui/form_names.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <unordered_map>

#include "platform/program_error.h"
#include "platform/ui/labelclick.h"
#include "platform/ui/window_manager.h"

namespace ui {
namespace {

// The program form that was active last (its address only, never dereferenced). Message boxes,
// file dialogs and other programs do not change it, so returning from them activates nothing.
const void* lastActiveForm = nullptr;
const char* kProgramFormProperty = "ledgerProgramForm";

bool isProgramForm(QObject* o) {
  auto* w = qobject_cast<QWidget*>(o);
  return w && w->isWindow() && (qobject_cast<Form*>(w) || w->property(kProgramFormProperty).toBool());
}

// Notes which program form is active; installed once on the application.
class ActivationTracker : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate && !qobject_cast<Form*>(o) && isProgramForm(o))
      lastActiveForm = o;
    return false;
  }
};

void ensureTracker() {
  static ActivationTracker* tracker = nullptr;
  if (!tracker && qApp) {
    tracker = new ActivationTracker;
    tracker->setParent(qApp);
    qApp->installEventFilter(tracker);
  }
}

std::unordered_map<std::type_index, QPointer<Form>>& instances() {
  static std::unordered_map<std::type_index, QPointer<Form>> map;
  return map;
}

QHash<QString, FormRegistry::Opener>& registry() {
  static QHash<QString, FormRegistry::Opener> map;
  return map;
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

void setWhiteBackground(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

void markAsProgramForm(QWidget* window) {
  ensureTracker();
  window->setProperty(kProgramFormProperty, true);
}

// ---- Form ----------------------------------------------------------------------------------

Form::Form(QWidget* parent) : QDialog(parent) {
  ensureTracker();
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setSizeGripEnabled(false);
}

Form::~Form() {
  if (lastActiveForm == this) lastActiveForm = nullptr;
}

void Form::build(const std::vector<Control>& table) {
  buildControls(this, table);
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  // Names are resolved once, here: the form's code names its controls on every text() and
  // setText(), and a search of the widget tree each time costs more than the work itself.
  for (const Control& c : table) control(c.name);
}

void Form::runLoad() {
  if (loaded_) return;
  loaded_ = true;
  load();
}

void Form::runActivate() {
  activatedSinceLoad_ = true;
  lastActiveForm = this;
  ++activations_;
  activate();
}

void Form::showModal() {
  QPointer<QWidget> caller = QApplication::activeWindow();
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  setWindowModality(Qt::ApplicationModal);
  QPointer<Form> self(this);
  // A form kept hidden between uses (a picker) keeps its old place in the window stack; without
  // this it could come back behind the form that called it, which would then hold the clicks.
  raise();
  exec();
  // Hand the activation back to the caller, as the desktop does when a modal window goes.
  if (caller && caller->isVisible() && caller != self) caller->activateWindow();
}

void Form::showBeside() {
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  setWindowModality(Qt::NonModal);
  show();
  raise();
  activateWindow();
}

void Form::unload() {
  if (unloaded_) return;
  if (!queryUnload()) return;
  unloaded_ = true;
  hide();
  unloaded();
  deleteLater();
}

void Form::setVisible(bool visible) {
  // A form kept for its next use (a picker) is hidden and shown again in the window it had: each
  // time once the window manager has carried out the change before (window_manager.h).
  if (visible && !isVisible()) awaitWithdrawn(*this);
  if (!visible && isVisible()) awaitManaged(*this);
  QDialog::setVisible(visible);
}

void Form::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!activatedSinceLoad_) runActivate();
}

bool Form::event(QEvent* e) {
  // A hidden form is in front of nothing: an activation that reaches it late (the window manager
  // carrying out a focus change asked for before the hide) neither activates it nor counts as
  // standing in front of the form that is active again.
  if (e->type() == QEvent::WindowActivate && activatedSinceLoad_ && !unloaded_ && isVisible()) {
    if (lastActiveForm != this) runActivate();
  }
  return QDialog::event(e);
}

void Form::closeEvent(QCloseEvent* e) {
  if (unloaded_) {
    e->accept();
    return;
  }
  if (!queryUnload()) {
    e->ignore();
    return;
  }
  unloaded_ = true;
  e->accept();
  QDialog::closeEvent(e);
  hide();
  unloaded();
  deleteLater();
}

void Form::keyPressEvent(QKeyEvent* e) {
  int key = e->key();
  if (isEnter(key) || key == Qt::Key_Escape) {
    if (!defaultButton_.isEmpty()) {
      if (auto* b = ctl<QAbstractButton>(defaultButton_); b && b->isEnabled()) b->click();
    }
    e->accept();
    return;  // never Qt's default button or Esc-closes-the-dialog
  }
  QDialog::keyPressEvent(e);
}

bool Form::handleKey(QWidget* w, QKeyEvent* e) {
  // Resolve a control's inner widget (the line edit of a combo) to the control itself.
  QWidget* c = w;
  while (c && c != this && (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_"))))
    c = c->parentWidget();
  if (!c || c == this) return false;
  QString name = c->objectName();
  int key = e->key();
  if (auto it = keyHandlers_.find(name); it != keyHandlers_.end()) {
    if (it.value()(key, e->modifiers())) return true;
    if (unloaded_) return true;
  }
  if (isEnter(key)) {
    if (!defaultButton_.isEmpty()) {
      if (auto* b = ctl<QAbstractButton>(defaultButton_); b && b->isEnabled()) b->click();
      return true;
    }
    // Moves to the next enabled, visible control after this one in a list; whether it is listed.
    bool listed = false;
    auto moveOn = [&](const QStringList& list) {
      int i = list.indexOf(name);
      if (i < 0) return false;
      listed = true;
      for (int j = i + 1; j < list.size(); ++j) {
        QWidget* next = control(list[j]);
        if (next && next->isEnabled() && next->isVisibleTo(this)) {
          next->setFocus(Qt::TabFocusReason);
          return true;
        }
      }
      return false;
    };
    // Enter on a focused button presses it.
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
      if (b->isEnabled()) b->click();
      return true;
    }
    for (const QStringList& chain : enterChains_)
      if (moveOn(chain)) return true;
    if (moveOn(indexedBoxes_) || listed) return true;
    // A text box never triggers a default button.
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(c) || qobject_cast<QDateEdit*>(c);
  }
  if (key == Qt::Key_Down && !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
    int i = indexedBoxes_.indexOf(name);
    if (i > 0) {
      if (QWidget* prev = control(indexedBoxes_[i - 1])) prev->setFocus(Qt::BacktabFocusReason);
      return true;
    }
    if (i == 0) return true;
  }
  return false;
}

bool Form::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    if (auto* w = qobject_cast<QWidget*>(watched); w && handleKey(w, static_cast<QKeyEvent*>(e)))
      return true;
  }
  return QDialog::eventFilter(watched, e);
}

// ---- controls ------------------------------------------------------------------------------

QWidget* Form::control(const QString& name) const {
  // An empty name would find the first unnamed widget (a tab bar, a header view).
  if (name.isEmpty()) return nullptr;
  if (const auto it = controls_.constFind(name); it != controls_.constEnd() && *it) return *it;
  QWidget* w = findChild<QWidget*>(name);
  if (w) controls_.insert(name, w);
  return w;
}

QWidget* Form::named(const QString& name) const {
  QWidget* w = control(name);
  if (!w) {
    throw platform::ProgramError(
        QStringLiteral("窗体 %1 没有名为“%2”的控件").arg(objectName(), name));
  }
  return w;
}

QString Form::text(const QString& name) const {
  QWidget* w = named(name);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* d = qobject_cast<QDateEdit*>(w)) return d->date().toString(QStringLiteral("yyyy-MM-dd"));
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* lw = qobject_cast<QListWidget*>(w)) return lw->currentItem() ? lw->currentItem()->text() : QString();
  return QString();
}

void Form::setText(const QString& name, const QString& text) {
  QWidget* w = named(name);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->text() != text) {
      e->setText(text);
      if (e->window()->focusWidget() != e) e->setCursorPosition(0);
    }
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    if (p->toPlainText() != text) p->setPlainText(text);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->isEditable()) c->setEditText(text);
    else c->setCurrentIndex(c->findText(text));
  } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
    QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) d->setDate(date);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(text);
  }
}

bool Form::isChecked(const QString& name) const {
  auto* b = qobject_cast<QAbstractButton*>(named(name));
  return b && b->isChecked();
}

void Form::setChecked(const QString& name, bool on) {
  if (auto* b = qobject_cast<QAbstractButton*>(named(name))) {
    if (auto* r = qobject_cast<QRadioButton*>(b); r && !on && r->autoExclusive()) {
      // Clearing a radio button: Qt refuses while it is exclusive.
      r->setAutoExclusive(false);
      r->setChecked(false);
      r->setAutoExclusive(true);
      return;
    }
    b->setChecked(on);
  }
}

void Form::setEnabled(const QString& name, bool on) {
  named(name)->setEnabled(on);
}

void Form::setVisible(const QString& name, bool on) {
  named(name)->setVisible(on);
}

void Form::focus(const QString& name) {
  QWidget* w = named(name);
  if (w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
}

void Form::setTabOrder(const QStringList& names) {
  for (int i = 1; i < names.size(); ++i) {
    QWidget* before = named(names[i - 1]);
    QWidget* after = named(names[i]);
    QWidget::setTabOrder(before, after);
  }
}

QString Form::focusedName() const {
  QWidget* w = focusWidget();
  while (w && w != this && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))))
    w = w->parentWidget();
  return (w && w != this) ? w->objectName() : QString();
}

// ---- events --------------------------------------------------------------------------------

void Form::onClick(const QString& name, std::function<void()> handler) {
  QWidget* w = named(name);
  if (auto* r = qobject_cast<QRadioButton*>(w)) {
    connect(r, &QRadioButton::toggled, this, [handler](bool on) {
      if (on) handler();
    });
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    connect(b, &QAbstractButton::clicked, this, [handler] { handler(); });
  } else if (qobject_cast<QLabel*>(w)) {
    onLabelClick(w, std::move(handler));
  }
}

void Form::onChange(const QString& name, std::function<void()> handler) {
  QWidget* w = named(name);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    connect(e, &QLineEdit::textChanged, this, [handler] { handler(); });
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    connect(p, &QPlainTextEdit::textChanged, this, [handler] { handler(); });
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    connect(c, &QComboBox::currentTextChanged, this, [handler] { handler(); });
  } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
    connect(d, &QDateEdit::dateChanged, this, [handler] { handler(); });
  }
}

void Form::onKeyDown(const QString& name, std::function<bool(int, Qt::KeyboardModifiers)> handler) {
  named(name);  // a name the form lacks throws
  keyHandlers_.insert(name, std::move(handler));
}

void Form::checkNames(const QStringList& names) const {
  for (const QString& name : names) named(name);
}

void Form::setEnterChain(const QStringList& names) {
  checkNames(names);
  enterChains_ = {names};
}
void Form::addEnterChain(const QStringList& names) {
  checkNames(names);
  enterChains_.push_back(names);
}
void Form::setIndexedBoxes(const QStringList& names) {
  checkNames(names);
  indexedBoxes_ = names;
}
void Form::setDefaultAndCancel(const QString& buttonName) {
  checkNames({buttonName});
  defaultButton_ = buttonName;
}

void Form::setClientSize(int widthTwips, int heightTwips) {
  setFixedSize(px(widthTwips), px(heightTwips));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

// ---- FormHost and FormRegistry ---------------------------------------------------------------

Form* FormHost::existing(std::type_index type) {
  auto it = instances().find(type);
  if (it == instances().end() || !it->second || it->second->isUnloaded()) return nullptr;
  return it->second;
}

Form* FormHost::instance(std::type_index type, const std::function<Form*()>& create) {
  if (Form* f = existing(type)) return f;
  Form* f = create();
  instances()[type] = f;
  f->runLoad();
  return f;
}

void FormHost::unloadAll() {
  for (auto& [type, f] : instances()) {
    if (f && !f->isUnloaded()) {
      f->unloaded_ = true;
      f->hide();
      f->unloaded();
      f->deleteLater();
    }
  }
  instances().clear();
}

bool FormRegistry::add(const QString& name, Opener opener) {
  registry().insert(name, std::move(opener));
  return true;
}

bool FormRegistry::has(const QString& name) { return registry().contains(name); }

QStringList registeredFormNames() {
  QStringList all = registry().keys();
  all.sort();
  return all;
}

bool FormRegistry::open(const QString& name, bool modal) {
  auto it = registry().find(name);
  if (it == registry().end()) return false;
  Opener opener = it.value();
  opener(modal);
  return true;
}

}  // namespace ui

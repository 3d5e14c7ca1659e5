#pragma once
// The form lifecycle. A form is one class derived from Form; there is one instance of each form
// class at a time, created (and loaded) on first use, and loaded afresh after it was unloaded.
//
//   load()      runs once after creation: the form's Form_Load (open data sources, read settings)
//   activate()  runs when the form is shown the first time after loading, and whenever it
//               becomes the program's active form again after another form of the program stood
//               in front of it (a picker hidden or closed). It does NOT run when a message box
//               or a file dialog closes, nor when the user switches to another program and back.
//   queryUnload() may refuse a close (the window's close box, or unload()).
//   unloaded()  runs when the form is unloaded (closed); the next use creates a new instance.
//
// Showing modally blocks the caller until the form is hidden or unloaded, so code after
// showModal() runs after the user's pick. Forms show themselves through ui::show<F>().
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <typeindex>
#include <vector>

#include "platform/ui/controls.h"

class QLineEdit;
class QPushButton;
class QAbstractButton;

namespace ui {

class Form : public QDialog {
  Q_OBJECT
 public:
  explicit Form(QWidget* parent = nullptr);
  ~Form() override;

  // --- lifecycle -------------------------------------------------------------------------
  void showModal();    // blocks until hidden or unloaded
  void showBeside();   // modeless; an open form is only brought to the front
  void unload();       // asks queryUnload(), then hides, runs unloaded() and destroys the form
  bool isUnloaded() const { return unloaded_; }
  int activationCount() const { return activations_; }

  // --- controls --------------------------------------------------------------------------
  // The control named `name`; nullptr when the form has none of that name, and for an empty
  // name. Names are resolved once, when the form is built. Every operation below that takes a
  // name (the handlers, chains and indexed boxes too) throws platform::ProgramError for an empty
  // name or one the form lacks, and changes nothing: those that wire the form run when it is
  // built, so a wrong name there stops the form from being built.
  QWidget* control(const QString& name) const;
  template <class T>
  T* ctl(const QString& name) const { return qobject_cast<T*>(control(name)); }
  // Text of a label, text box, multi-line box, combo (current text), button, option, check, frame.
  QString text(const QString& name) const;
  // A text box filled here shows its text from the start (the cursor at 0), unless it is the box
  // the focus is in, where typing goes on at the end.
  void setText(const QString& name, const QString& text);
  bool isChecked(const QString& name) const;     // options and check boxes
  void setChecked(const QString& name, bool on);
  void setEnabled(const QString& name, bool on);
  void setVisible(const QString& name, bool on);
  // A form hidden and shown again keeps its native window; on X each change waits until the window
  // manager has carried out the one before (window_manager.h), so that the form comes back
  // framed, exposed and painted.
  void setVisible(bool visible) override;
  void focus(const QString& name);               // sets the focus on a control
  QString focusedName() const;                   // name of the control with the focus ("" if none)
  // Tab visits the controls in this order (the others keep their places after them).
  void setTabOrder(const QStringList& names);
  using QWidget::setTabOrder;

  // --- events ----------------------------------------------------------------------------
  // Click of a button, option or check box (options: when it becomes checked), or of a label.
  void onClick(const QString& name, std::function<void()> handler);
  // Text changes of a text box or combo (programmatic changes included, as the forms expect).
  void onChange(const QString& name, std::function<void()> handler);
  // A key going down in a control, before the key changes it. Return true to swallow the key.
  void onKeyDown(const QString& name, std::function<bool(int key, Qt::KeyboardModifiers)> handler);
  // Enter in a control of the chain moves the focus to the next enabled, visible one (the last may
  // be a button, which then gets the focus; Enter on a focused button presses it). A form may have
  // several chains (addEnterChain); setEnterChain replaces them all by one.
  void setEnterChain(const QStringList& names);
  void addEnterChain(const QStringList& names);
  // Indexed boxes: Enter moves to the next box, Down-arrow to the previous (nothing in the first).
  void setIndexedBoxes(const QStringList& names);
  // The button that Enter and Esc press anywhere on the form (the about box's OK); none by default.
  void setDefaultAndCancel(const QString& buttonName);
  // Sets the client area's size in twips and centres the form on the screen.
  void setClientSize(int widthTwips, int heightTwips);

 protected:
  virtual void load() {}
  virtual void activate() {}
  virtual bool queryUnload() { return true; }
  virtual void unloaded() {}
  // Builds the controls of the form's table.
  void build(const std::vector<Control>& table);

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool event(QEvent* e) override;

 private:
  friend class FormHost;
  void runLoad();
  void runActivate();
  bool handleKey(QWidget* w, QKeyEvent* e);
  // control(name); ProgramError for an empty name or one the form lacks.
  QWidget* named(const QString& name) const;
  void checkNames(const QStringList& names) const;
  bool loaded_ = false;
  bool unloaded_ = false;
  bool activatedSinceLoad_ = false;
  int activations_ = 0;
  std::vector<QStringList> enterChains_;
  QStringList indexedBoxes_;
  QString defaultButton_;
  QHash<QString, std::function<bool(int, Qt::KeyboardModifiers)>> keyHandlers_;
  mutable QHash<QString, QPointer<QWidget>> controls_;  // names resolved, found at build()
};

// The one instance of form class F: created and loaded on first use, and again after unload.
class FormHost {
 public:
  static Form* existing(std::type_index type);
  static Form* instance(std::type_index type, const std::function<Form*()>& create);
  // Unloads every loaded form (program end).
  static void unloadAll();
};

template <class F>
F& form() {
  return *static_cast<F*>(FormHost::instance(typeid(F), [] { return static_cast<Form*>(new F()); }));
}
template <class F>
bool isLoaded() { return FormHost::existing(typeid(F)) != nullptr; }
template <class F>
void showModal() { form<F>().showModal(); }
template <class F>
void showBeside() { form<F>().showBeside(); }

// Forms that the main window can open by their name ("khsz1", "stjyx2", ...). A form registers
// itself in its own .cpp with LEDGER_REGISTER_FORM; a name without a form opens nothing.
class FormRegistry {
 public:
  using Opener = std::function<void(bool modal)>;
  static bool add(const QString& name, Opener opener);
  static bool has(const QString& name);
  // Opens the named form modally or beside the caller; false when no form has that name.
  static bool open(const QString& name, bool modal);
};

#define LEDGER_REGISTER_FORM(FormClass, formName)                                        \
  static const bool ledger_registered_##FormClass = ::ui::FormRegistry::add(             \
      formName, [](bool modal) {                                                          \
        if (modal) ::ui::showModal<FormClass>(); else ::ui::showBeside<FormClass>();     \
      })

// Whether a top-level window counts as a form of the program for activation (the main window,
// which is not a Form, marks itself with this).
void markAsProgramForm(QWidget* window);

// Fills a window's or a control's background with white.
void setWhiteBackground(QWidget& widget);

}  // namespace ui

#pragma once
// Everything a form asks of the user or of the desktop outside its own controls: message boxes,
// file dialogs, opening a web page, starting the calculator. All of it goes through one
// interface: the real one uses Qt, the scripted one (tests) answers from a script and records
// what was asked. No form calls QMessageBox or QFileDialog directly.
#include <QString>
#include <QUrl>
#include <deque>
#include <exception>
#include <vector>

namespace ui {

enum class Icon { None, Information, Warning, Critical, Question };
// Three kinds of question, by what a wrong answer costs. Each drops every key that reaches the box
// before it has been on screen for kQuestionDeafMs (typed ahead, say, for the next note).
// RoutineYesNo: a question whose wrong answer costs nothing (否 changes nothing, 是 goes on to
// the checks). It keeps its default button: once the first second is over, Enter answers the
// default, Esc and the close box 否, and the letters Y / N their buttons, as on any desktop.
// GuardedYesNo: a question whose answer books or drops, clears, replaces or voids for good. No
// button is the default; only a click on 是 or 否, or Alt+Y / Alt+N, answers it: Enter, Space,
// Esc, the close box and a letter alone (pinyin typed ahead is full of y and n) do nothing.
// DeleteOkCancel: 确定 / 取消 where only 确定 destroys (a delete) and 取消 changes nothing. 取消 is
// the default and has the focus: once the first second is over, Enter, Space on it, Esc and the
// close box answer 取消, as on any desktop. 确定 is no default, takes no focus (Tab never reaches
// it) and has no letter: only a click answers 确定.
// Which question is of which kind is said in one table, shared/questions.h.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RoutineYesNo, GuardedYesNo, DeleteOkCancel };
enum class Answer { Ok, Cancel, Yes, No };

class Prompts {
 public:
  virtual ~Prompts() = default;
  // A modal message box; returns the button pressed. A guarded question (Buttons::GuardedYesNo)
  // has no default button on screen: `defaultButton` is then only what scripted prompts answer
  // unscripted.
  virtual Answer message(const QString& text, const QString& title, Icon icon = Icon::None,
                         Buttons buttons = Buttons::Ok, Answer defaultButton = Answer::Ok) = 0;
  // A file dialog; the chosen path, or an empty text when cancelled. filter in Qt's form,
  // e.g. "Excel 文件 (*.xls)".
  virtual QString openFileName(const QString& title, const QString& filter,
                               const QString& startPath = QString()) = 0;
  virtual QString saveFileName(const QString& title, const QString& filter,
                               const QString& startPath = QString()) = 0;
  // Opens an address (a web page or a local file) in the desktop's default program.
  virtual bool openUrl(const QUrl& url) = 0;
  // Starts the desktop's calculator, minimised, without waiting; false when there is none.
  virtual bool startCalculator() = 0;
};

// The prompts the program uses; the real ones unless tests installed others.
Prompts& prompts();
// Installs prompts (not owned); nullptr restores the real ones.
void setPrompts(Prompts* p);

// The folder the file dialog shows first: the folder of the file last chosen in it (in this
// run), or the working folder before any. Scripted prompts keep it as the dialog does.
QString dialogFolder();
void setDialogFolder(const QString& folder);
// A name typed with "~" (alone, or "~/" and more) means the home folder, as in the file dialog.
QString homeExpanded(const QString& typed);
// The path a form's path box names: one typed without a folder (or with a relative one) is taken
// in dialogFolder(), the folder the form's "<<" shows, never silently in the application folder;
// "~" is the home folder.
QString typedPath(const QString& typed);

// Short forms for the common boxes.
inline void inform(const QString& text, const QString& title, Icon icon = Icon::Information) {
  prompts().message(text, title, icon, Buttons::Ok, Answer::Ok);
}
// What to do about a damaged database file: restore the latest backup (数据恢复).
QString damageAdvice();
// A database operation that failed: "数据库操作失败：" and the reason, critical; for a damaged
// file (db::DbError::isDamage) followed by damageAdvice().
void reportDatabaseFailure(const QString& title, const std::exception& error);
// The same where the failed operation changed nothing: "数据库操作失败，未做任何更改。" and the reason.
void reportDatabaseFailureUnchanged(const QString& title, const std::exception& error);
inline bool askYesNo(const QString& text, const QString& title, Answer defaultButton = Answer::Yes,
                     Icon icon = Icon::Question) {
  return prompts().message(text, title, icon, Buttons::YesNo, defaultButton) == Answer::Yes;
}

// How long a question of any kind (Buttons::RoutineYesNo, GuardedYesNo, DeleteOkCancel) drops
// every key after it shows. The forms ask them through shared/questions.h.
inline constexpr int kQuestionDeafMs = 1000;

// The real prompts: Qt's message boxes and file dialogs, QDesktopServices, QProcess.
class QtPrompts : public Prompts {
 public:
  Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons,
                 Answer defaultButton) override;
  QString openFileName(const QString& title, const QString& filter, const QString& startPath) override;
  QString saveFileName(const QString& title, const QString& filter, const QString& startPath) override;
  bool openUrl(const QUrl& url) override;
  bool startCalculator() override;
};

// Prompts for tests: answers come from a queue filled beforehand; every request is recorded.
// A message without a queued answer gets its default button; a file dialog without one is
// cancelled.
class ScriptedPrompts : public Prompts {
 public:
  struct Asked {
    enum Kind { Message, OpenFile, SaveFile, Url, Calculator } kind;
    QString text;   // message text, dialog title, or the address
    QString title;  // message title, or the dialog filter
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultButton = Answer::Ok;
  };
  std::vector<Asked> asked;
  std::deque<Answer> answers;     // for message boxes
  std::deque<QString> fileNames;  // for file dialogs ("" cancels)
  bool calculatorAvailable = true;
  bool browserAvailable = true;  // what openUrl answers

  ScriptedPrompts();   // installs itself
  ~ScriptedPrompts() override;  // restores the real prompts
  ScriptedPrompts& answer(Answer a) { answers.push_back(a); return *this; }
  ScriptedPrompts& file(const QString& path) { fileNames.push_back(path); return *this; }
  // The messages asked, in order (text only), and the last one asked (empty when none).
  std::vector<QString> messages() const;
  Asked lastMessage() const;
  void clear() { asked.clear(); }

  Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons,
                 Answer defaultButton) override;
  QString openFileName(const QString& title, const QString& filter, const QString& startPath) override;
  QString saveFileName(const QString& title, const QString& filter, const QString& startPath) override;
  bool openUrl(const QUrl& url) override;
  bool startCalculator() override;
};

}  // namespace ui

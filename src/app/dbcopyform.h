#pragma once
// What the backup form `sjbf` and the restore form `sjhf` share: the fixed path of the program's
// database (hidden label Label3), the files a backup holds, the progress bar that follows the
// copy page by page, and the run of a copy with its busy caption, its outcome message and its
// start button.
//
// A backup holds the shop's data mqzosjk.mdb and the pre-printed delivery note's wvfesjk.mdb.
// The backup file the user names is the copy of mqzosjk.mdb; wvfesjk.mdb travels beside it in
// the same folder, named after it: "备份.mdb" has "备份.wvfesjk.mdb" beside it.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/db/dbfile.h"
#include "platform/ui/form.h"

class QProgressBar;

namespace app {

class DbCopyForm : public ui::Form {
 protected:
  // The messages' title.
  static constexpr const char* kTitle = "青禾云杉账本";
  // The chooser's filter (save or open dialog).
  static const QString& fileFilter();

  DbCopyForm();
  // The program's database, mqzosjk.mdb of the application folder.
  static QString livePath();
  // The pre-printed note's file of the application folder, and its copy beside `backup`.
  static QString livePreprintPath();
  static QString preprintBeside(const QString& backup);
  // Sets the fixed path into Label3 and from there into the hidden path field `field`.
  void setFixedPath(const QString& field);

  // Runs `work` off the window thread (ui::runOffWindow: its checks of files on the disk, its
  // copy, sync and hash), with the start button Command3 captioned `busy`, then what the work
  // waits for (the disk to take the copy, a disk that does not answer), and the progress bar
  // following every phase: full only once the work is done. On success shows `done` with what
  // the work returned added to it; a Refusal the work throws is shown as `refuse` shows it; any
  // other failure, and a disk left as not answering, after `failed`. The caption returns to
  // `idle` either way. The work is handed its journal's path (the application folder's file
  // `journal`), and the journal goes once the user has been told. Checks and questions that need
  // the window run before runCopy; the work owns what it uses (it may outlive the form).
  //
  // A job left as not answering once its journal named its set is told as such: the files it
  // changes together (`changed`) may be mixed once its renames began, and the journal stays for
  // the next start to finish or undo the set. Where those are the live files, the program then
  // ends (endProgram), so that nothing is written into them before that start; otherwise it goes
  // on (the live data did not change).
  struct Changed {
    QStringList files;
    bool live = false;
  };
  using CopyWork =
      std::function<QString(const QString& journalPath, const db::dbfile::Progress& progress)>;
  void runCopy(const QString& busy, const QString& idle, const QString& done, const QString& failed,
               const char* journal, const Changed& changed, const CopyWork& work);
  // A refusal before anything is copied.
  static void refuse(const QString& text);
  // How runCopy tells a Refusal its work threw (refuse, unless a form asks more of the user).
  virtual void tellRefusal(const QString& text) { refuse(text); }
  // The same, thrown by a CopyWork.
  struct Refusal : db::dbfile::Error {
    explicit Refusal(const QString& text) : db::dbfile::Error(text) {}
  };

 private:
  QProgressBar* bar() const;
  void showProgress(int done, int total);
};

}  // namespace app

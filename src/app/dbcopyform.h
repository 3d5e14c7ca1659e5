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
  // Whether `path` is one of the program's live database files.
  static bool isLiveFile(const QString& path);
  // Sets the fixed path into Label3 and from there into the hidden path field `field`.
  void setFixedPath(const QString& field);

  // Runs `work` with the start button Command3 captioned `busy` and the progress bar following
  // it; on success shows `done`, on failure the error after `failed`. The caption returns to
  // `idle` either way. The work is handed its journal's path (the application folder's file
  // `journal`), and the journal goes once the user has been told.
  using CopyWork =
      std::function<void(const QString& journalPath, const db::dbfile::Progress& progress)>;
  void runCopy(const QString& busy, const QString& idle, const QString& done, const QString& failed,
               const char* journal, const CopyWork& work);
  // A refusal before anything is copied.
  static void refuse(const QString& text);

 private:
  QProgressBar* bar() const;
  void showProgress(int done, int total);
};

}  // namespace app

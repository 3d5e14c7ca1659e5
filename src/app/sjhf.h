#pragma once
// The restore form `sjhf` ("数据恢复"): replaces the program's database mqzosjk.mdb by a copy of
// a file the user chooses, and wvfesjk.mdb by the copy beside it (see DbCopyForm), after
// checking that each is a database of this program: both or neither. Each replaced file is kept
// as a dated copy in the application folder. Forms kept loaded but hidden
// between uses (the pickers) are unloaded first, so that they let go of the file and load afresh
// from the restored data; a form on show keeps the file in use and the restore waits for it.
#include <memory>

#include "app/dbcopyform.h"

namespace app {

class Sjhf : public DbCopyForm {
 public:
  Sjhf();
  // The dated copy that keeps the replaced database file `fileName`:
  // mqzosjk-yyyyMMdd-HHmmss.mdb in the application folder (with a number added when that name is
  // taken).
  static QString keptCopyPath(const QString& fileName);

 protected:
  void load() override;

 private:
  void Command1_Click();  // "<<": chooses the source
  void Command3_Click();  // 开始恢复
  void Command4_Click();  // 退出
  void releaseHiddenForms();
  // Refuses the chosen files unless they carry one backup's stamp (or none of them any), saying
  // which backup each is from; where a backup kept the older pair beside them, the refusal asks
  // whether to restore that pair instead, and `offered` names it. Runs on the work's thread.
  static void refuseUnlessOnePair(const std::vector<db::dbfile::Replacement>& files,
                                  QString& offered);
  // A refusal of files of two backups that offers the older pair kept beside them asks whether
  // to restore that pair instead (restored once the refused run is over).
  void tellRefusal(const QString& text) override;
  std::shared_ptr<QString> offered_;  // the older pair offered by the run's refusal, if any
  QString restoreNext_;               // the older pair the user took
};

}  // namespace app
